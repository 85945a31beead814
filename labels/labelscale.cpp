/*
 * Shrinks the controls on a container by one factor, going down into nested panels and group
 * boxes. Each child is sorted by its class, which decides whether its size, its font or only its
 * place changes. The factor applies to the present bounds, so a second call shrinks the controls
 * again. The container passed in is not resized itself.
 */
#include "labels/labelscale.h"

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/stdctrls3.h"

#include <vector>

namespace {

int Scaled(int value, double factor) {
    // The cast drops the fraction: 13 at a factor of 0.8 is 10.4 and becomes 10.
    return static_cast<int>(value * factor);
}

void ScaleBounds(TControl& c, double factor) {
    c.SetBounds(Scaled(c.Left(), factor), Scaled(c.Top(), factor), Scaled(c.Width(), factor),
                Scaled(c.Height(), factor));
}

void CapFont(TControl& c) {
    // Only ever lowers a font: 12 becomes 8, while 7 stays 7.
    if (c.Font().Size() > 8) c.Font().SetSize(8);
}

} // namespace

void ScaleControls(TForm& form, TWinControl& container, double factor) {
    // The list may not change while it is walked; children are collected first.
    std::vector<TControl*> children;
    // The form's component list also holds controls lying in nested panels. Comparing the parent
    // keeps this walk to direct children, so none is scaled twice.
    for (TControl* c : form.Components())
        if (c->Parent() == &container) children.push_back(c);
    for (TControl* c : children) {
        // List boxes shrink with the edits: left at their size they would cover their neighbours.
        if (dynamic_cast<TEdit*>(c) || dynamic_cast<TMemo*>(c) || dynamic_cast<TComboBox*>(c) ||
            dynamic_cast<TListBox*>(c) || dynamic_cast<TButton*>(c) || dynamic_cast<TCheckBox*>(c) ||
            dynamic_cast<TRadioButton*>(c)) {
            ScaleBounds(*c, factor);
            CapFont(*c);
        } else if (dynamic_cast<TSpeedButton*>(c) || dynamic_cast<TProgressBar*>(c)) {
            ScaleBounds(*c, factor);
        } else if (auto* box = dynamic_cast<TWinControl*>(c);
                   box && (dynamic_cast<TGroupBox*>(c) || dynamic_cast<TRadioGroup*>(c) ||
                           dynamic_cast<TPanel*>(c))) {
            ScaleBounds(*c, factor);
            CapFont(*c);
            // The form is passed on unchanged because its list is searched again, this time for
            // the children of the box.
            ScaleControls(form, *box, factor);
        } else if (dynamic_cast<TLabel*>(c)) {
            // A label moves along with its neighbours but keeps its width and height, so its
            // caption keeps the room it had.
            c->SetBounds(Scaled(c->Left(), factor), Scaled(c->Top(), factor), c->Width(), c->Height());
            CapFont(*c);
        }
    }
}
