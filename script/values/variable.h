#pragma once
// The script value handle. Every value a script or the native code around it
// handles lives in a pooled cell {value object, reference count}; a
// `variable` is a handle to one cell. Copying a handle shares the cell, so
// every sharer sees changes made to the value; the last release destroys the
// value and recycles the cell.

#include <cstdint>

#include "script/ops/opcode_list.h"
#include "script/values/operator_list.h"

namespace PSL {

struct Cell;
class Code;
class PSLVM;
struct CodeBuffer;
class MemberTable;
class VariableArray;

// Kinds of value; the names are the texts the script built-in `type` returns
// (see typeName). Codes 12 and 14 belong to no value class.
enum class TypeCode : int {
    Nil = 0,
    Int = 1,
    Hex = 2,
    Float = 3,
    String = 4,
    Pointer = 5,
    Tuple = 6,
    Object = 7,
    CFunction = 8,
    BindFunction = 9,
    Method = 10,
    CMethod = 11,
    BindMethod = 12,
    CPointer = 13,
    SmartPointer = 14,
    Thread = 15,
};

// "nil", "int", ... "thread" for codes 0..15; null for any other code.
const char* typeName(int code);

class variable;
// Native routines that scripts call: a function gets the call's argument, a
// method also the object it is bound to.
using CFunction = variable (*)(variable& argument);
using CMethod = variable (*)(variable& self, variable& argument);

class variable {
public:
    class string;

    // The value classes, the instructions and the scopes live under
    // PSL::variable::Variable. Nested classes must be named here once; their
    // definitions are in script/values/, script/ops/ and the machine's files.
    struct Variable {
        class vBase;
        class vInt;
        class vHex;
        class vFloat;
        class vString;
        class vPointer;
        class vCPointer;
        class vRArray;
        class vObject;
        class vCFunction;
        class vMethod;
        class vCMethod;
        class vThread;

        class OpCode;
#define PSL_DECLARE_OPCODE(name, ...) class name;
        PSL_OPCODES(PSL_DECLARE_OPCODE)
#undef PSL_DECLARE_OPCODE

        class Scope;
        class AnonymousScope;
        class LoopScope;
        class FunctionScope;
        class MethodScope;
        class ConstructorScope;
    };

    variable();  // an empty object
    variable(bool value);
    variable(int value);
    variable(unsigned value);
    variable(double value);
    variable(const char* text);  // null and "" give the absent string
    variable(const string& text);
    variable(void* nativePointer);
    variable(CMethod method);                                 // a native method bound to nothing yet
    variable(TypeCode code);                                  // a fresh default value of that kind
    variable(const variable& first, const variable& second);  // a 2-tuple, shared
    inline variable(const variable& other);
    inline ~variable();

    inline variable& operator=(const variable& other);
    // Substituting assignments: the value already in the cell decides what the
    // new value becomes (an int stays an int), and every sharer sees it.
    variable& operator=(int value);
    variable& operator=(void* nativePointer);
    variable& operator=(const string& text);
    variable& operator=(const char* text);
    // Installs a native function; a null function stores the int 0.
    variable& operator=(CFunction function);

    // Two-operand operators: a deep copy of the left value, changed in place by
    // the right one. The result always has the left operand's kind.
#define PSL_DECLARE_BINARY(member, symbol, ...) variable operator symbol(const variable& right) const;
    PSL_COMPOUND_OPERATORS(PSL_DECLARE_BINARY)
#undef PSL_DECLARE_BINARY

    // Member access by name; inserts an empty member into an object. Values
    // without members give this handle's own cell.
    variable operator[](const char* name) const;
    // Access by an index value: pointers are followed, strings and floats name
    // a member, a tuple (start, count) selects a slice, anything else is an
    // element position (negative counts from the end).
    variable operator[](const variable& index) const;
    variable operator[](int index) const;

    // Calls from native code, each on a temporary machine over the global
    // object (script/native_call.cpp). Two or three arguments reach the callee
    // as one tuple.
    variable operator()() const;
    variable operator()(const variable& argument) const;
    variable operator()(const variable& first, const variable& second) const;
    variable operator()(const variable& first, const variable& second, const variable& third) const;

    variable clone() const;    // deep copy in a new cell
    variable pointer() const;  // a new pointer value referring to this cell

    Cell* cell() const { return cell_; }
    inline Variable::vBase* value() const;
    TypeCode type() const;
    // For stores that keep the counts themselves: the handle takes `cell`
    // without any count changing and gives back the cell it held.
    Cell* exchange(Cell* cell) {
        Cell* former = cell_;
        cell_ = cell;
        return former;
    }

    // Handles over existing cells: `shared` raises the count, `adopted` takes
    // over one reference the caller already holds.
    static inline variable shared(Cell* cell);
    static inline variable adopted(Cell* cell);

private:
    struct AdoptTag {};
    variable(Cell* cell, AdoptTag) : cell_(cell) {}
    variable binary(void (Variable::vBase::*operation)(Cell*), const variable& right, bool tellOwner) const;
    variable& substituteNew(const variable& replacement);

    Cell* cell_;
};

// Shared values, each made on first use and kept until exit.
variable& globalObject();                  // the one global object every machine shares
variable& emptyValue();                    // what the machine leaves in vacated stack slots
const variable::string& destructorName();  // "destructor"

// A cell: the value object and its reference count. Bit 30 of the count word
// is the collector's reachable mark, bit 31 its visited mark; both are clear
// outside a collection. A free cell has a null value and links to the next
// free cell instead of counting.
struct Cell {
    variable::Variable::vBase* value;
    union {
        uint32_t refcount;
        Cell* nextFree;
    };
};

constexpr uint32_t reachableMark = 1u << 30;
constexpr uint32_t visitedMark = 1u << 31;
constexpr uint32_t countBits = 0x00FFFFFFu;

// True from the pool's creation until its exit-time teardown has freed the
// blocks: handles released after that leave memory alone.
inline bool poolAlive = false;

// Changes at every garbage collection (which moves values between cells), so
// that every remembered name lookup is looked up again after one. Changes of
// single names are counted per name (nameVersions, member_table.h).
inline uint64_t bindingEpoch = 0;
inline void bindingsChanged() { ++bindingEpoch; }

inline void retain(Cell* cell) { ++cell->refcount; }
// The last reference: runs beforeDelete, destroys the value and recycles the
// cell (unless a destructor method kept the object alive).
void releaseLast(Cell* cell);

// A destructor method that memory did not let run (its run could not start,
// or ran out) is counted, not reported on its own: the release it belongs to
// says how many went so, in one line, when it ends; one outside any release
// says so at once. When memory has run out that is every destructor method a
// release meets, a line for each would be millions.
void countSkippedDestructor();
// One release, from the value let go to the last value it took with it;
// releases nested inside it (those destructor methods make) belong to it.
class Release {
public:
    Release();
    ~Release();
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;
};
// Drops one reference.
inline void release(Cell* cell) {
    if (!poolAlive) return;
    if (cell->refcount != 1) {
        --cell->refcount;
        return;
    }
    releaseLast(cell);
}

inline variable::variable(const variable& other) : cell_(other.cell_) { retain(cell_); }
inline variable::~variable() { release(cell_); }

// The other cell is taken before the old one goes, so assigning a handle its
// own cell, or a cell only the old value kept alive, is safe.
inline variable& variable::operator=(const variable& other) {
    Cell* former = cell_;
    retain(other.cell_);
    cell_ = other.cell_;
    release(former);
    return *this;
}

inline variable::Variable::vBase* variable::value() const { return cell_->value; }

inline variable variable::shared(Cell* cell) {
    retain(cell);
    return variable(cell, AdoptTag{});
}

inline variable variable::adopted(Cell* cell) { return variable(cell, AdoptTag{}); }

}  // namespace PSL
