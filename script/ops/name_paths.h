#pragma once
// The run loop's names: a name's remembered cell and a member its object
// already has, found without the full lookup. The aliases here serve every
// file of the shared paths (fast_paths.h).

#include "script/ops/opcode.h"
#include "script/scope.h"
#include "script/values/base.h"
#include "script/values/pointer.h"
#include "script/vm.h"

namespace PSL::ops {

using V = variable::Variable;
using vBase = V::vBase;
using vInt = V::vInt;
using Scope = V::Scope;

// The run loop (vm.cpp) is one large function, and the compiler stops
// inlining into it past a size: the small helpers it calls on every
// instruction are marked always_inline (in the files of fast_paths.h and the
// machine's push, pushNew and drop), the big ones it calls for one kind of
// step noinline.

// A name last found among the current scope's own locals is checked at its
// place alone (about as cheap as the checks below, and never out of date:
// a new activation or a new round's block needs no full lookup).
[[gnu::always_inline]] inline Cell* Name::rememberedCell(PSLVM& machine) {
    if (localDepth_ == 0) {
        Scope* scope = machine.current;
        if (scope && scope->heldCount() != 0) {
            // A different header at the remembered place is left to the full
            // search (the same name held apart is found there).
            if (unsigned(localSlot_) < scope->heldCount()) {
                const Scope::HeldLocal& local = scope->held(unsigned(localSlot_));
                if (local.key.sharesText(name_)) return local.value.cell();
            }
            return ownHeld(*scope);
        }
        Cell* locals = scope ? scope->localsIfMade() : nullptr;
        if (!locals || locals->value->shape() != vBase::Shape::Object) return nullptr;
        const MemberTable& members = static_cast<V::vObject*>(locals->value)->members;
        if (unsigned(localSlot_) < members.slotCount()) {
            const MemberTable::Entry* entry = members.slot(unsigned(localSlot_));
            if (entry && entry->key.sharesText(name_)) return entry->value.cell();
        }
        return ownLocal(members);
    }
    Scope* rootScope = machine.current ? machine.current->findRoot() : nullptr;
    const uint64_t root = rootScope ? rootScope->serial : 0;
    if (remembered_.version != nameVersions[counter_] || remembered_.epoch != bindingEpoch ||
        remembered_.globals != machine.global.value()) {
        return localDepth_ >= 0 ? rememberedLocal(machine) : nullptr;
    }
    if (remembered_.root != root) {
        if (root <= remembered_.since || !remembered_.function || rootScope->functionCell() != remembered_.function ||
            rootScope->boundCell() != remembered_.bound) {
            return localDepth_ >= 0 ? rememberedLocal(machine) : nullptr;
        }
        remembered_.root = root;
    }
    return remembered_.handle->cell();
}

// A reference's member is its target's (vPointer::member): for both a
// member the plain object already has is read from its table directly.
[[gnu::always_inline]] inline Cell* Name::memberFound(Cell* object) {
    vBase* value = object->value;
    if (value->shape() == vBase::Shape::Pointer) {
        Cell* target = static_cast<V::vPointer*>(value)->vPointer::target();
        if (!target) return nullptr;
        value = target->value;
    }
    if (value->shape() != vBase::Shape::Object) return nullptr;
    return static_cast<V::vObject*>(value)->members.findCell(name_, hash_, slotHint_);
}

}  // namespace PSL::ops
