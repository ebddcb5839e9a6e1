// demodata: builds the demo's data folder from the sources in demo/.
//
//   demodata SOURCE OUT FONTSHEET FONT.ttf DEVELOPER
//
// SOURCE is the demo folder of the repository, OUT the game's working folder
// (build/demo); OUT/data is removed and written again, and whatever else OUT
// holds (saves, settings) is left alone. The demo plays as a player gets it,
// without developer mode. DEVELOPER (build/demo-dev) is the working folder of
// the same demo in developer mode, which the tests play: its data/ links to
// every file of OUT/data but the configuration script, whose copy sets
// `dev = 1`. The tables and scripts are turned from UTF-8 into Shift-JIS;
// tables keep their LF line ends, scripts and talk files get CR LF. The stage's terrain layer is written as Base64, the
// pictures are drawn, the sounds synthesized, and the glyph sheets rendered
// by FONTSHEET from FONT.ttf and packed into the font atlas, each sheet also
// kept as its own file beside it for the setting "useOldFont", which skips the
// atlas. The characters
// of the demo's texts that no coded sheet holds fill the font's extra sheet,
// and the font script registers them. The same sources always give the same
// bytes.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "tools/demodata/battle_pictures.h"
#include "tools/demodata/extras_pictures.h"
#include "tools/demodata/campaign_pictures.h"
#include "tools/demodata/face_pictures.h"
#include "tools/demodata/pictures.h"
#include "tools/demodata/png_file.h"
#include "tools/demodata/sounds.h"
#include "tools/demodata/stage2_pictures.h"
#include "tools/demodata/talk_pictures.h"
#include "tools/demodata/war_pictures.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace demodata;

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A bitmap font of the demo: its glyph sheets are rendered at `size` pixels
// into square cells of `cell` pixels.
struct FontSpec {
    const char* name;
    int cell, size;
};
constexpr FontSpec fonts[] = {{"gothic", 32, 28}};
// Every sheet of the font goes into the font atlas, so the game cuts its
// glyphs from one picture; the sheet files stay beside it, the same pixels,
// for the setting "useOldFont", with which the game loads each from its file.
constexpr const char* atlasSheets[] = {
    "gothic_han.png",   "gothic_kigou.png", "gothic_base.png",  "gothic_1sui1.png", "gothic_1sui2.png",
    "gothic_1sui3.png", "gothic_1sui4.png", "gothic_1sui5.png", "gothic_other.png",
};
// The atlas's width: the sheets stand side by side in rows of this width.
constexpr int atlasWidth = 1600;
// The glyph slots of the coded sheets: a double-byte character past the
// last one is drawn only from the extra sheet, whose 625 cells hold the
// characters the font script registers; the slots between the base sheet and
// the first kanji sheet have no glyphs at all.
constexpr int lastCodedGlyph = 4639;
constexpr int firstUncodedGlyph = 608;
constexpr int firstKanjiGlyph = 1552;
constexpr size_t extraGlyphCells = 625;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw Failure("cannot write " + path.string());
}

// A file name taken from a demo table, joined onto an output folder: an
// absolute name or one with a ".." part would write outside the folder, so
// such a name stops the run (as every other writer here refuses them).
fs::path inside(const fs::path& folder, const std::string& name) {
    const fs::path relative(name);
    bool plain = !name.empty() && !relative.has_root_path();
    for (const fs::path& part : relative) plain = plain && part != "..";
    if (!plain) throw Failure("the demo tables name a file outside the output folder: \"" + name + "\"");
    return folder / relative;
}

std::string toShiftJis(const std::string& utf8, const fs::path& source) {
    std::optional<std::string> sjis = platform::FromUtf8(utf8);
    if (!sjis) throw Failure(source.string() + " holds a character without a Shift-JIS form");
    return *sjis;
}

std::string withCrLf(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator)) pieces.push_back(piece);
    return pieces;
}

std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A UTF-8 source table: cells by row number and column name.
class Table {
public:
    explicit Table(const fs::path& path) {
        std::vector<std::string> lines = split(readFile(path), '\n');
        if (lines.empty()) throw Failure(path.string() + " is empty");
        header = split(lines[0], ',');
        for (size_t i = 1; i < lines.size(); ++i) rows.push_back(split(lines[i] + ",", ','));
    }
    std::string cell(size_t row, const std::string& column) const {
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i] == column) return i < rows[row].size() ? rows[row][i] : "";
        throw Failure("no column " + column);
    }
    size_t rowCount() const { return rows.size(); }

private:
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

void writeTables(const fs::path& source, const fs::path& data) {
    for (const fs::path& file : filesIn(source / "db", ".csv")) {
        const std::string text = readFile(file);
        if (text.find('\r') != std::string::npos || text.empty() || text.back() != '\n')
            throw Failure(file.string() + " must end every line, the last included, with LF alone");
        writeFile(data / "db" / file.filename(), toShiftJis(text, file));
    }
}

// The double-byte characters of the demo's texts (tables, talk files and
// scripts) that no coded sheet holds, in Shift-JIS order, as UTF-8. A
// character in the slots without glyphs stops the run: no sheet can draw it.
std::string extraCharacters(const fs::path& source) {
    std::set<std::string> extra;
    std::vector<fs::path> files = filesIn(source / "db", ".csv");
    for (const char* folder : {"scenario", "psl"})
        for (const fs::path& file : filesIn(source / folder, folder[0] == 's' ? ".txt" : ".psl")) files.push_back(file);
    for (const fs::path& file : files) {
        const std::string text = toShiftJis(readFile(file), file);
        for (size_t i = 0; i < text.size(); ++i) {
            const auto lead = static_cast<unsigned char>(text[i]);
            if (!platform::IsLeadByte(lead) || i + 1 >= text.size()) continue;
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            const int glyph = (lead - 0x81) * 192 + (trail - 0x40) + 128;
            if (glyph >= firstUncodedGlyph && glyph < firstKanjiGlyph)
                throw Failure(file.string() + " holds \"" + *platform::ToUtf8(text.substr(i, 2)) +
                              "\", which the game's fonts have no glyph for");
            if (glyph > lastCodedGlyph) extra.insert(text.substr(i, 2));
            ++i;
        }
    }
    if (extra.size() > extraGlyphCells) throw Failure("the demo's texts use more extra characters than a sheet holds");
    std::string sjis;
    for (const std::string& character : extra) sjis += character;
    return *platform::ToUtf8(sjis);
}

// The glyph widths that fontsheet measured, for the font script.
std::map<std::string, std::string> renderFonts(const fs::path& fontsheet, const fs::path& ttf, const fs::path& data,
                                               const std::string& extra) {
    std::map<std::string, std::string> widths;
    const fs::path folder = data / "font";
    fs::create_directories(folder);
    for (const FontSpec& font : fonts) {
        std::vector<std::string> args = {fontsheet.string(),
                                         ttf.string(),
                                         folder.string(),
                                         font.name,
                                         std::to_string(font.cell),
                                         "--size",
                                         std::to_string(font.size),
                                         "--other",
                                         extra};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw Failure("fontsheet failed for " + std::string(font.name));
        const fs::path widthsFile = folder / (std::string(font.name) + "_han.txt");
        std::string list = readFile(widthsFile);
        while (!list.empty() && (list.back() == '\n' || list.back() == '\r')) list.pop_back();
        widths[font.name] = list;
        fs::remove(widthsFile);
    }
    return widths;
}

// The sheets in rows of the atlas's width, each row as high as its highest
// sheet.
void packAtlas(const fs::path& data) {
    const fs::path folder = data / "font";
    struct Placed {
        Picture sheet;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = 0, y = 0, rowHeight = 0;
    for (const char* name : atlasSheets) {
        std::optional<Picture> sheet = readPng((folder / name).string());
        if (!sheet) throw Failure("cannot read the glyph sheet " + std::string(name));
        if (sheet->width > atlasWidth)
            throw Failure("the glyph sheet " + std::string(name) + " is wider than the atlas");
        if (x + sheet->width > atlasWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, sheet->height);
        const int width = sheet->width;
        placed.push_back({std::move(*sheet), x, y});
        x += width;
    }
    Picture atlas(atlasWidth, y + rowHeight);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TextureAtlas imagePath=\"atlus.png\">\n";
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& sheet = placed[i];
        atlas.paste(sheet.sheet, sheet.x, sheet.y);
        xml += "    <sprite n=\"" + std::string(atlasSheets[i]) + "\" x=\"" + std::to_string(sheet.x) + "\" y=\"" +
               std::to_string(sheet.y) + "\" w=\"" + std::to_string(sheet.sheet.width) + "\" h=\"" +
               std::to_string(sheet.sheet.height) + "\"/>\n";
    }
    xml += "</TextureAtlas>\n";
    if (!writePng((folder / "atlus.png").string(), atlas)) throw Failure("cannot write the font atlas");
    writeFile(folder / "atlus.xml", xml);
}

// Scripts: "@HAN_WIDTHS_<font>@" becomes that font's width list and
// "@EXTRA_CHARACTERS@" the characters of the fonts' extra sheets.
void writeScripts(const fs::path& source, const fs::path& data, const std::map<std::string, std::string>& widths,
                  const std::string& extra) {
    for (const fs::path& file : filesIn(source / "psl", ".psl")) {
        std::string text = readFile(file);
        const std::string extraMarker = "@EXTRA_CHARACTERS@";
        for (size_t at = text.find(extraMarker); at != std::string::npos; at = text.find(extraMarker))
            text.replace(at, extraMarker.size(), extra);
        for (const auto& [font, list] : widths) {
            const std::string marker = "@HAN_WIDTHS_" + font + "@";
            for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker))
                text.replace(at, marker.size(), list);
        }
        if (text.find("@HAN_WIDTHS_") != std::string::npos)
            throw Failure(file.string() + " names a font the generator does not render");
        writeFile(data / "psl" / file.filename(), toShiftJis(withCrLf(text), file));
    }
}

// The developer's data folder: links to the demo's folders and scripts, and
// the configuration script with the developer flag set.
void writeDeveloperData(const fs::path& data, const fs::path& developerData) {
    const std::string playerLine = "global dev = 0;", developerLine = "global dev = 1;";
    std::string config = readFile(data / "psl" / "zorel.psl");
    const size_t at = config.find(playerLine);
    if (at == std::string::npos) throw Failure("the configuration script has no line \"" + playerLine + "\"");
    config.replace(at, playerLine.size(), developerLine);
    fs::remove_all(developerData);
    fs::create_directories(developerData / "psl");
    const fs::path target = fs::absolute(data);
    for (const fs::directory_entry& entry : fs::directory_iterator(target))
        if (entry.path().filename() != "psl") fs::create_symlink(entry.path(), developerData / entry.path().filename());
    for (const fs::directory_entry& entry : fs::directory_iterator(target / "psl"))
        if (entry.path().filename() != "zorel.psl")
            fs::create_symlink(entry.path(), developerData / "psl" / entry.path().filename());
    writeFile(developerData / "psl" / "zorel.psl", config);
}

void writeTalkFiles(const fs::path& source, const fs::path& data) {
    for (const fs::path& file : filesIn(source / "scenario", ".txt"))
        writeFile(data / "scenario" / file.filename(), toShiftJis(withCrLf(readFile(file)), file));
}

std::string base64(const std::vector<uint8_t>& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t group =
            bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += i + 1 < bytes.size() ? alphabet[group >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return text;
}

int intAttribute(const std::string& element, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const size_t at = element.find(key);
    if (at == std::string::npos) throw Failure("the stage's map element has no " + name);
    return std::stoi(element.substr(at + key.size()));
}

std::vector<Rgba> terrainColours(const fs::path& source) {
    const Table terrain(source / "db" / "terrain.csv");
    std::vector<Rgba> colours(256, Rgba{0, 0, 0, 255});
    for (size_t row = 0; row < terrain.rowCount(); ++row) {
        const int number = std::stoi(terrain.cell(row, "no"));
        const std::vector<std::string> rgb = split(terrain.cell(row, "color"), '-');
        if (number >= 0 && number < 256 && rgb.size() == 3)
            colours[number] = {static_cast<uint8_t>(std::stoi(rgb[0])), static_cast<uint8_t>(std::stoi(rgb[1])),
                               static_cast<uint8_t>(std::stoi(rgb[2])), 255};
    }
    return colours;
}

// Each stage of map.csv: its TMX file with the terrain layer turned from
// CSV into Base64, and its first stage picture under music2/.
void writeStages(const fs::path& source, const fs::path& data, const GlyphSheetPen& pen) {
    const Table maps(source / "db" / "map.csv");
    const std::vector<Rgba> colours = terrainColours(source);
    for (size_t row = 0; row < maps.rowCount(); ++row) {
        const std::string name = maps.cell(row, "name");
        const fs::path file = inside(source / "map", name + ".tmx");
        std::string text = readFile(file);
        const std::string open = "<data encoding=\"csv\">", close = "</data>";
        const size_t begin = text.find(open), end = text.find(close, begin);
        if (begin == std::string::npos || end == std::string::npos)
            throw Failure(file.string() + " has no CSV terrain layer");
        const size_t mapStart = text.find("<map ");
        if (mapStart == std::string::npos) throw Failure(file.string() + " has no map element");
        const std::string mapElement = text.substr(mapStart, text.find('>', mapStart) - mapStart);
        const int columns = intAttribute(mapElement, "width"), rows = intAttribute(mapElement, "height");

        std::vector<uint32_t> gids;
        std::vector<uint8_t> bytes;
        for (const std::string& piece : split(text.substr(begin + open.size(), end - begin - open.size()), ',')) {
            if (piece.find_first_of("0123456789") == std::string::npos) continue;
            const auto gid = static_cast<uint32_t>(std::stoul(piece));
            gids.push_back(gid);
            for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(gid >> shift));
        }
        if (gids.size() != static_cast<size_t>(columns) * rows)
            throw Failure(file.string() + ": the terrain layer does not hold width x height cells");
        text.replace(begin, end - begin, "<data encoding=\"base64\">\n   " + base64(bytes) + "\n  ");
        writeFile(data / "map" / file.filename(), text);

        const std::string picture = split(maps.cell(row, "image") + "|", '|').at(0);
        fs::create_directories(data / "music2");
        if (!writePng(inside(data / "music2", picture).string(),
                      drawStage(pen, maps.cell(row, "name").empty() ? picture : maps.cell(row, "name"), columns, rows,
                                gids, colours)))
            throw Failure("cannot write the stage picture " + picture);
    }
}

void writePictures(const fs::path& data, const GlyphSheetPen& pen) {
    for (const PictureSpec& wanted : pictureSpecs()) {
        const fs::path path = data / wanted.path;
        fs::create_directories(path.parent_path());
        if (!writePng(path.string(), drawPicture(wanted, pen))) throw Failure("cannot write " + path.string());
    }
}

char twoDigits(int number, int digit) { return static_cast<char>('0' + (digit ? number % 10 : number / 10 % 10)); }

// music.csv names the tracks under music3/, se.csv the effects under
// sound/; voice.csv numbers each set's files "<stem>-<NN>.wav" under voice/.
void writeSounds(const fs::path& source, const fs::path& data) {
    fs::create_directories(data / "music3");
    fs::create_directories(data / "sound");
    fs::create_directories(data / "voice");
    const Table music(source / "db" / "music.csv");
    for (size_t row = 0; row < music.rowCount(); ++row) {
        if (music.cell(row, "wav") != "1") throw Failure("every demo track is a WAV file");
        if (!writeMusic(inside(data / "music3", music.cell(row, "fname") + ".wav").string(), static_cast<int>(row)))
            throw Failure("cannot write a music track");
    }
    const Table effects(source / "db" / "se.csv");
    for (size_t row = 0; row < effects.rowCount(); ++row)
        if (!writeSoundEffect(inside(data / "sound", effects.cell(row, "fname")).string(), static_cast<int>(row)))
            throw Failure("cannot write a sound effect");
    const Table voices(source / "db" / "voice.csv");
    const char* categories[] = {"action1", "action2", "action3", "attack",  "critical", "cutin",   "damage1",
                                "damage2", "damage3", "win",     "lose1",   "lose2",    "cattack", "ccounter",
                                "cguard",  "skill1",  "skill2",  "skill3",  "skill4",   "skill5",  "skill6",
                                "skill7",  "skill8",  "skill9",  "skill10", "other"};
    for (size_t row = 0; row < voices.rowCount(); ++row) {
        const std::string separator = voices.cell(row, "oldfile") == "1" ? "" : "-";
        for (const char* category : categories)
            for (const std::string& piece : split(voices.cell(row, category), '|')) {
                if (piece.empty()) continue;
                const int number = std::stoi(piece);
                const std::string file =
                    voices.cell(row, "name") + separator + twoDigits(number, 0) + twoDigits(number, 1) + ".wav";
                if (!writeVoice(inside(data / "voice", file).string(), static_cast<int>(row), number))
                    throw Failure("cannot write a voice");
            }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: demodata SOURCE OUT FONTSHEET FONT.ttf DEVELOPER\n");
        return 2;
    }
    const fs::path source = argv[1], out = argv[2], fontsheet = argv[3], ttf = argv[4], developer = argv[5];
    const fs::path data = out / "data";
    try {
        fs::remove_all(data);
        fs::create_directories(data);
        writeTables(source, data);
        const std::string extra = extraCharacters(source);
        const std::map<std::string, std::string> widths = renderFonts(fontsheet, ttf, data, extra);
        const GlyphSheetPen pen(data / "font");
        writeTalkPictures(data);
        writeCampaignPictures(data);
        writeExtraPictures(data);
        packAtlas(data);
        writeScripts(source, data, widths, extra);
        writeTalkFiles(source, data);
        writeStages(source, data, pen);
        writePictures(data, pen);
        writeBattleData(source, data);
        writeStage2Pictures(data, pen);
        writeFacePictures(data, pen);
        writeWarPictures(data, pen);
        writeExtras(data, pen);
        writeSounds(source, data);
        writeDeveloperData(data, developer / "data");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "demodata: %s\n", error.what());
        return 1;
    }
    return 0;
}
