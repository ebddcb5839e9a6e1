/*
 * Answers each CScenario reader by fetching one cell of a scenario's row at the moment of the call
 * and converting it there if a number or flag is wanted. Nothing is kept between calls, so a
 * change of `scenario` shows at the next read.
 */
#include "database/database.h"
#include "database/name_tables.h"
#include "shell/scenario.h"

namespace {

// A scenario number without a row reads the table's first data row.
Zorel::String cell(int scenario, const char* column) { return gameDatabase.scenario.get(scenario, column); }

}  // namespace

int CScenario::getMapId() const { return mapIds[cell(scenario, "map")]; }
bool CScenario::isSortieSelectable() const { return cell(scenario, "irekae").toInt() == 1; }
bool CScenario::isNoIntermission() const { return cell(scenario, "noim").toInt() == 1; }
int CScenario::getMax() const { return cell(scenario, "max").toInt(); }
Zorel::String CScenario::getImback() const { return cell(scenario, "imback"); }
Zorel::String CScenario::getForce() const { return cell(scenario, "force"); }
Zorel::String CScenario::getNg() const { return cell(scenario, "ng"); }
Zorel::String CScenario::getShop() const { return cell(scenario, "shop"); }
// The parameter hides the member of the same name, so a caption can be read without a current
// scenario.
Zorel::String CScenario::getScenarioName(int scenario) { return cell(scenario, "scenarioname"); }
Zorel::String CScenario::getName(int scenario) { return cell(scenario, "name"); }
