// Ability numbers: rows of ability.csv and slots of a unit's ability totals,
// listed in database/names/ability_list.h.
#include "database/names/name_lists.h"
#include "database/rule_names.h"

namespace NameLists {
namespace {

#define ZOREL_NAMED_NUMBER(name, ...) {#name, numberOf(Ability::name)},
constexpr NamedNumber abilityRows[] = {ZOREL_ABILITY_NAMES(ZOREL_NAMED_NUMBER, ZOREL_NAMED_NUMBER)};
#undef ZOREL_NAMED_NUMBER

}  // namespace

constinit const NamedNumbers abilities = abilityRows;

}  // namespace NameLists
