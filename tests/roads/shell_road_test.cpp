// The main window's own links and menus: every click does something the operator can see.
#include "tests/roads/road_fixture.h"

namespace {

class TShellRoadTest : public TRoadTest {};

TEST_F(TShellRoadTest, WebLinksWithoutAnAddressShowTheProductInformation) {
    StartProgram();
    int shown = 0;
    const auto expectInfo = [&] {
        Responder.AnswerModal(mrOk, [&] {
            EXPECT_NE(WindowTitled("Info"), nullptr);
            ++shown;
        });
    };
    expectInfo();
    Click(Main->MenueHilfe);
    Click(Main->Label20); // "Belvon im Internet"
    expectInfo();
    Click(Main->MenueExtras);
    Click(Main->menueExtrasDownload); // "Quorvante im Internet"
    expectInfo();
    Click(Main->lCopyright); // "Belvon Software"
    expectInfo();
    Click(Main->Label2); // "Updates und Informationen"
    EXPECT_EQ(shown, 4);
}

} // namespace
