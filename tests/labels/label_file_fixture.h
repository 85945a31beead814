// Base of the tests that work on stored label designs: the drawing classes registered and the label
// file open (with the sheet and card format files when the test asks for them) over the data-file
// fixture TBase, everything closed again at the end.
#pragma once

#include "datafiles/cataloglists.h"
#include "labels/labelobjects.h"
#include "labels/lablproc.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

template <class TBase, bool FormatFiles = false> class TLabelFileFixture : public TBase {
protected:
    void SetUp() override {
        TBase::SetUp();
        if (this->HasFatalFailure()) return;
        RegisterDrawingObjectClasses();
        ASSERT_TRUE(OpenLabelFile());
        if (FormatFiles) {
            ASSERT_TRUE(OpenLabelFormatFiles());
        }
    }
    void TearDown() override {
        if (FormatFiles) CloseLabelFormatFiles();
        CloseLabelFile();
        TBase::TearDown();
    }
};

using TLabelFileTest = TLabelFileFixture<TEngineTest>;
