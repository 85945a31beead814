// The world atlas reached from the main window's "Karten", as the map roads open it.
#pragma once

#include "maps/kartegross.h"
#include "tests/roads/road_fixture.h"

#include <functional>

// Any road fixture with the atlas's opening.
template <class TBase>
class TWithAtlas : public TBase {
protected:
    using TBase::Click;
    using TBase::Main;
    using TBase::Responder;

    // "Karten": use runs while the atlas is shown, which the operator then closes. False when it did not
    // open.
    bool InAtlas(const std::function<void(TKarteGrossForm&)>& use) {
        bool reached = false;
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(KarteGrossForm, nullptr);
            TKarteGrossForm& atlas = *KarteGrossForm;
            atlas.Show();
            QApplication::processEvents();
            reached = true;
            use(atlas);
            atlas.Close();
        });
        Click(Main->MenueKarten);
        QApplication::processEvents();
        return reached;
    }
};

using TAtlasRoadTest = TWithAtlas<TRoadTest>;
