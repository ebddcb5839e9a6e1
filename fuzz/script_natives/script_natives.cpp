// The natives of the font, effect, core and battler groups, called with argument lists
// made from the input: nil, ints, floats (any bit pattern), strings and
// tuples, 0 to 10 values, through both call paths (from native code and from
// a machine's stack). The effect objects they make are then stepped and
// drawn. The battler natives meet no fight, or a fight whose slots 0 and 1
// hold actors (bit 1 of the path byte), with slots in and outside 0..4.
// Nothing may crash, and the machine's stack must come back level.
//
// Input: records of [native][count][path], then `count` values, each a kind
// byte followed by its bytes (int and float: 4 bytes; string: a length byte
// and up to 31 bytes; tuple: a length byte and up to 3 plain values), at
// most 16 records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bindings/battler_natives.h"
#include "bindings/effect.h"
#include "bindings/natives.h"
#include "engine/font.h"
#include "engine/text_style.h"
#include "fuzz/support/fuzz.h"
#include "script/values/base.h"
#include "script/vm.h"

namespace {

const char* const nativeNames[] = {
    "RegisterFont",
    "RegisterStyle",
    "SetLineHeight",
    "RegisterOtherText",
    "SetHanFontSeparate",
    "CreateObject",
    "CreateExtObject",
    "SetEffPos",
    "SetSpeed",
    "SetAngle",
    "SetAlpha",
    "SetExtend",
    "SetSprite",
    "SetBlend",
    "SetFixAngle",
    "SetEffReverse",
    "MusicStart",
    "LoadGraph",
    "DeleteGraph",
    "_LoadDivGraph",
    "Rand",
    "fRand",
    "GetGapLength",
    "GetGapAngle",
    "GetGapX",
    "GetGapY",
    "HitCheckCircle",
    "Easing",
    "GetColor",
    "GetDrawScreenGraph",
    "GraphFilter",
    "PlaySE",
    "PlayVoice",
    "LoadGraphic",
    "RegisterMotion",
    "SetPos",
    "AddMove",
    "GetX",
    "SetMotion",
    "SetReverse",
    "PlayBattlerAttackVoice",
    "IsUseSkill",
    "IsLongWeapon",
    "IsCouplingPlayer",
    "Flash",
};
constexpr size_t nativeCount = sizeof nativeNames / sizeof nativeNames[0];

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= uint32_t(byte()) << (8 * i);
        return value;
    }
    PSL::variable::string text() {
        size_t length = byte() % 32;
        if (length > size_ - at_) length = size_ - at_;
        if (length == 0) return PSL::variable::string();
        PSL::variable::string result(reinterpret_cast<const char*>(data_ + at_), unsigned(length));
        at_ += length;
        return result;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

PSL::variable plainValue(Reader& in, int kind) {
    switch (kind) {
    case 1:
        return PSL::variable(int(in.word()));
    case 2: {
        uint32_t bits = in.word();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return PSL::variable(double(value));
    }
    case 3:
        return PSL::variable(in.text());
    default:
        return PSL::variable(PSL::TypeCode::Nil);
    }
}

PSL::variable value(Reader& in) {
    int kind = in.byte() % 5;
    if (kind != 4) return plainValue(in, kind);
    PSL::variable tuple(PSL::TypeCode::Tuple);
    int count = in.byte() % 4;
    for (int i = 0; i < count; ++i) tuple.value()->push(plainValue(in, in.byte() % 4).cell());
    return tuple;
}

// No values: nil; one value: itself; more: a tuple of them.
PSL::variable argumentList(Reader& in, int count) {
    if (count == 0) return PSL::variable(PSL::TypeCode::Nil);
    if (count == 1) return value(in);
    PSL::variable tuple(PSL::TypeCode::Tuple);
    for (int i = 0; i < count; ++i) tuple.value()->push(value(in).cell());
    return tuple;
}

// A fight with actors in slots 0 and 1 only; the actors' values must stay
// what the natives could set.
struct FakeFight : BattlerNativeFight {
    bool hasActor(int slot) const override {
        if (slot < 0 || slot > 4) std::abort();
        return slot < 2;
    }
    void setActorPosition(int slot, float x, float) override { xs[checked(slot)] = x; }
    void addActorMove(int slot, const Zorel::String&, int, Zorel::EaseFunction ease) override {
        if (!ease) std::abort();
        checked(slot);
    }
    float actorX(int slot) const override { return xs[checked(slot)]; }
    void setActorMotion(int slot, int) override { checked(slot); }
    void setActorMirrored(int slot, bool) override { checked(slot); }
    void playActorVoice(int slot, const Zorel::String& category) override {
        checked(slot);
        if (category != "critical" && category != "attack") std::abort();
    }
    bool isSkillStrike() const override { return true; }
    bool isLongWeaponStrike() const override { return false; }
    bool isCouplingPlayer() const override { return false; }
    void flash() override { ++flashes; }
    static size_t checked(int slot) {
        if (slot < 0 || slot > 1) std::abort();
        return size_t(slot);
    }
    float xs[2] = {};
    int flashes = 0;
};

FakeFight fakeFight;
bool fightOn = false;
BattlerNativeFight* currentFight() { return fightOn ? &fakeFight : nullptr; }

struct Natives {
    Natives() : machine(PSL::variable()) {
        for (const char* group : {"font", "effect", "core", "battler"}) registerScriptNatives(&machine, group);
        setBattlerFightLookup(currentFight);
        slot = &effect;
        Zorel::setEffectSlot(&slot);
    }
    PSL::PSLVM machine;
    CEffect effect;
    CEffect* slot = nullptr;
};

void reset(CEffect& effect) {
    for (EffectObject& object : effect.objects) object = EffectObject{};
    effect.tasks.clear();
    effect.currentObject = 0;
    effect.layeredDraw = true;
    fontRegistry().fonts.clear();
    textStyles().table.clear();
    fontRegistry().otherText.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::fuzz::enterScratch();
    // Made once, and let go at exit before the script pool it lives in.
    static Natives natives;
    reset(natives.effect);
    PSL::PSLVM& machine = natives.machine;
    Reader in(data, size);
    for (int calls = 0; calls < 16 && !in.empty(); ++calls) {
        const char* name = nativeNames[in.byte() % nativeCount];
        int count = in.byte() % 11;
        uint8_t path = in.byte();
        bool fromMachine = path & 1;
        fightOn = path & 2;
        PSL::variable argument = argumentList(in, count);
        PSL::variable native = machine.global[name];
        if (native.type() != PSL::TypeCode::BindFunction) std::abort();
        if (fromMachine) {
            unsigned depth = machine.stack.length;
            machine.push(argument);
            native.value()->call(machine, native.cell());
            if (machine.stack.length != depth + 1) std::abort();
            machine.pop();
        } else {
            native(argument);
        }
    }
    for (int frame = 0; frame < 3; ++frame) natives.effect.update();
    natives.effect.draw();
    reset(natives.effect);
    return 0;
}
