// The title's difficulty panel names the two modes with the interface texts
// of their fixed numbers in text.csv: a text.csv whose "id" cells are written
// otherwise (here every id renamed) shows the same words.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "database/database.h"
#include "database/text_table.h"
#include "game_loop_run.h"
#include "glyph_log.h"

namespace {

class TitleTextsRun : public gamerun::GameLoopRun {
protected:
    // "no,id,text": each row's id becomes "row" and its number.
    void prepare() override {
        std::ifstream in("data/db/text.csv", std::ios::binary);
        std::stringstream table;
        table << in.rdbuf();
        in.close();
        std::string renamed, line;
        for (bool header = true; std::getline(table, line); header = false) {
            if (!header) {
                const size_t first = line.find(','), second = line.find(',', first + 1);
                ASSERT_NE(second, std::string::npos) << line;
                line = line.substr(0, first + 1) + "row" + line.substr(0, first) + line.substr(second);
            }
            renamed += line + "\n";
        }
        std::ofstream("data/db/text.csv", std::ios::binary | std::ios::trunc) << renamed;
        textTables() = {};  // what an earlier game of this process read
    }

    static Zorel::String textOfRow(int no) { return gameDatabase().text.get(no, "text"); }

    // Draws the title with the difficulty panel showing `hovered` and
    // answers whether each row's text is among the texts drawn.
    static void expectDrawn(int hovered, std::initializer_list<int> rows) {
        CTitle& title = *gameEnv->title;
        title.setState(static_cast<int>(TitleState::Difficulty));
        title.stateFrames = 80;
        title.hoverSince = 0;
        title.transitionFrames = 0;
        title.rankMenu->hoverIndex = hovered;
        gamerun::GlyphLog log;
        title.draw();
        for (int row : rows) EXPECT_NE(log.find(textOfRow(row)), nullptr) << "row " << row << ", hovered " << hovered;
    }
};

TEST_F(TitleTextsRun, TheDifficultyPanelShowsTheTextsOfTheirNumbers) {
    ASSERT_EQ(std::string(gameDatabase().text.get(7, "id").c_str()), "row7");
    expectDrawn(-1, {7});       // "SelectRank"
    expectDrawn(0, {0, 1, 5});  // "GameMode", "Heroic", "HeroicComment"
    expectDrawn(1, {0, 2, 6});  // "GameMode", "Tactical", "TacticalComment"
}

}  // namespace
