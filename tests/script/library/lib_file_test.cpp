// The file and binary libraries over small files written by the test.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "script/library/globals.h"
#include "script/values/base.h"
#include "script/values/string_value.h"
#include "script/vm.h"
#include "script/value_testing.h"

namespace PSL {
namespace {

using testing::text;

// Writes small files into the test's temporary directory and reads them back through the file and
// binary libraries. Opening through a library yields a reference, which target turns into the file
// object whose methods the tests then call; a failed open yields 0 instead. Reads move forward
// through the file, so the order of the calls on one object matters. Some tests also capture
// standard output, because the warning about an overlong text is printed there.
class FileLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        defineGlobals(machine);
        defineLibraries(machine);
    }
    static std::string write(const char* name, const std::string& bytes) {
        std::string path = std::string(::testing::TempDir()) + name;
        // Binary mode keeps the bytes exactly as given on every platform; text mode on Windows
        // would turn each "\n" into "\r\n" and upset the byte counts below.
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        return path;
    }
    static variable method(const variable& object, const char* name, const variable& argument) {
        return callValue(object[name], argument);
    }
    static variable open(const char* library, const std::string& path) {
        return callValue(globalObject()[library]["open"], variable(path.c_str()));
    }
    // The object a reference refers to.
    static variable target(const variable& reference) { return variable::shared(reference.value()->target()); }
    PSLVM machine;
};

TEST_F(FileLibraries, TextReadsDropCarriageReturnsAndBytesKeepThem) {
    std::string path = write("lines.txt", "a\r\nb\r\n");
    variable file = target(open("file", path));
    EXPECT_EQ(text(file["name"]), path);
    // The count of 100 is an upper bound: six bytes are in the file, and the four that remain
    // without the carriage returns come back.
    EXPECT_EQ(text(method(file, "read", variable(100))), "a\nb\n");
    EXPECT_EQ(text(method(file, "read", variable(100))), "");  // at the end

    variable bytes = target(open("binary", path));
    variable read = method(bytes, "read", variable(10));
    EXPECT_EQ(text(read["length"]), "6");
    // Element 1 is the first carriage return, byte 0x0D, which a hex value shows as "D" without a
    // leading zero.
    EXPECT_EQ(text(testing::element(read, 1)), "D");
    EXPECT_EQ(testing::element(read, 1).type(), TypeCode::Hex);
}

TEST_F(FileLibraries, WordsAreLittleEndianAndShortReadsCountWhatWasRead) {
    std::string path = write("words.bin", std::string("\x01\x02\x03\x04\x05\x06", 6));
    variable bytes = target(open("binary", path));
    // Two words would need eight bytes and the file has six. Bytes 01 02 03 04 form the word
    // 0x04030201, shown as "4030201", and the two bytes left over do not make a second word.
    variable words = method(bytes, "readdw", variable(2));
    EXPECT_EQ(text(words["length"]), "1");
    EXPECT_EQ(text(testing::element(words, 0)), "4030201");
    variable none = method(bytes, "read", variable(0));
    // Reading zero items gives a value with no length member at all, not one whose length is 0, so
    // a caller has to test for the member first.
    EXPECT_FALSE(none.value()->hasMember(variable::string("length")));
}

TEST_F(FileLibraries, MissingFilesCloseAndReopen) {
    EXPECT_EQ(text(open("file", "/no/such/file")), "0");

    std::string first = write("first.txt", "one");
    std::string second = write("second.txt", "two");
    variable file = target(open("file", first));
    // A failed open on an existing object also gives up the file it had: the name becomes empty
    // and reads return nothing, though "one" was never read. The object itself stays usable, as
    // the next open shows.
    method(file, "open", variable("/no/such/file"));
    EXPECT_EQ(text(file["name"]), "");
    EXPECT_EQ(text(method(file, "read", variable(3))), "");
    method(file, "open", variable(second.c_str()));
    EXPECT_EQ(text(method(file, "read", variable(3))), "two");

    // A script copying the stream member cannot make it close twice.
    variable copy(TypeCode::Object);
    copy.value()->setMember(variable::string("$$__FILE*fp__$$"), file["$$__FILE*fp__$$"].clone().cell());
    method(file, "close", variable(0));
    // The second close finds the stream already closed and must do nothing, even though another
    // object still holds a clone of the stream member. Reading afterwards gives an empty text.
    method(file, "close", variable(0));
    EXPECT_EQ(text(method(file, "read", variable(3))), "");
    callValue(globalObject()["file"]["close"], variable(0));  // through the library: nothing happens
}

TEST_F(FileLibraries, AHugeReadCountAllocatesOnlyWhatIsLeft) {
    std::string path = write("small.txt", "abc");
    variable file = target(open("file", path));
    EXPECT_EQ(text(method(file, "read", variable(0x7FFFFFFF))), "abc");
}

// Outside a bounded run a file far longer than the bounded limit reads whole.
TEST_F(FileLibraries, AnOrdinaryRunReadsALongFileWhole) {
    std::string content;
    // Numbered lines make every part of the content different, so a lost, repeated or swapped
    // block would show in the comparison. The lines end in "\n" alone because a text read drops
    // carriage returns.
    for (int i = 0; content.size() < 300000; ++i) content += "line " + std::to_string(i) + "\n";
    variable file = target(open("file", write("long_lines.txt", content)));
    ::testing::internal::CaptureStdout();
    variable all = method(file, "read", variable(0x7FFFFFFF));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(text(all), content);
}

// A read stops at the longest text a script may make (here a bounded run's)
// and the rest of the file is left for the next read; a file that ends there
// reads whole, quietly.
TEST_F(FileLibraries, AReadStopsAtTheLongestText) {
    // Must be declared before the limit is read and stay alive to the end of the test, so that the
    // files are sized by the same bound the reads obey.
    const testing::BoundedTextLimit bounded;
    const unsigned limit = variable::Variable::vString::maxLength;
    std::string path = write("long.txt", std::string(limit, 'a') + "bc");
    variable file = target(open("file", path));
    ::testing::internal::CaptureStdout();
    variable first = method(file, "read", variable(0x7FFFFFFF));
    // The warning names the length the text would have had, limit + 2, and not the length it was
    // cut to.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "runtime warning : a string of " + std::to_string(limit + 2) +
                                                            " bytes is longer than the limit of " +
                                                            std::to_string(limit) + "\n");
    variable::string head;
    EXPECT_EQ(first.value()->toString(head).length(), limit);
    // The two bytes past the limit were not consumed by the first read, so nothing of the file is
    // lost.
    EXPECT_EQ(text(method(file, "read", variable(0x7FFFFFFF))), "bc");

    // The boundary case: a file of exactly the limit fits, so no warning may appear.
    std::string exact = write("exact.txt", std::string(limit, 'a'));
    variable whole = target(open("file", exact));
    ::testing::internal::CaptureStdout();
    variable all = method(whole, "read", variable(0x7FFFFFFF));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    variable::string bytes;
    EXPECT_EQ(all.value()->toString(bytes).length(), limit);
}

}  // namespace
}  // namespace PSL
