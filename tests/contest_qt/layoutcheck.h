// Layout checks of the contest windows at a given screen size.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

// The shown controls on the panel, except those skipped, each whole within width and the panel's
// height and clear of each other; the number of rows the buttons among them take.
inline int ControlsApart(TForm& form, const TControl& panel, int width,
                         std::initializer_list<const TControl*> skip = {}) {
    std::vector<TControl*> shown;
    for (TControl* c : form.Components())
        if (c->Parent() == &panel && c->Visible() && std::find(skip.begin(), skip.end(), c) == skip.end())
            shown.push_back(c);
    std::vector<int> tops;
    for (size_t i = 0; i < shown.size(); ++i) {
        const TControl& a = *shown[i];
        EXPECT_GE(a.Left(), 0) << a.Name();
        EXPECT_LE(a.Left() + a.Width(), width) << a.Name();
        EXPECT_LE(a.Top() + a.Height(), panel.Height()) << a.Name();
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const TControl& b = *shown[j];
            const bool apart = a.Left() + a.Width() <= b.Left() || b.Left() + b.Width() <= a.Left() ||
                               a.Top() + a.Height() <= b.Top() || b.Top() + b.Height() <= a.Top();
            EXPECT_TRUE(apart) << a.Name() << " covers " << b.Name();
        }
        if (dynamic_cast<TButton*>(shown[i]) != nullptr &&
            std::find(tops.begin(), tops.end(), a.Top()) == tops.end())
            tops.push_back(a.Top());
    }
    return static_cast<int>(tops.size());
}
