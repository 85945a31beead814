// The order of a window's controls as the operator meets it: the Tab chain and, where two controls
// on one parent overlap, which of them is drawn on top.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/qtext.h"

#include <QWidget>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// The named control a widget belongs to: itself or its nearest named ancestor on the form.
inline std::string NamedOwner(const std::map<const QWidget*, std::string>& names, const QWidget* w) {
    for (; w != nullptr; w = w->parentWidget()) {
        const auto found = names.find(w);
        if (found != names.end() && !found->second.empty()) return found->second;
    }
    return "?";
}

inline std::map<const QWidget*, std::string> ControlNames(const TForm& form) {
    std::map<const QWidget*, std::string> names;
    for (const TControl* c : form.Components())
        names[c->Handle()] = c->Name();
    return names;
}

// The widgets Tab visits, shown or not, from the window on, each by its named control.
inline std::vector<std::string> TabChain(const TForm& form) {
    const auto names = ControlNames(form);
    std::vector<std::string> chain;
    const QWidget* start = form.Handle();
    for (const QWidget* w = start->nextInFocusChain(); w != nullptr && w != start && chain.size() < 500;
         w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) != 0) chain.push_back(NamedOwner(names, w));
    return chain;
}

// A control by its name, or where it has none by its class and text: "TGroupBox(Mode)".
inline std::string ControlLabel(const TControl& c) {
    if (!c.Name().empty()) return c.Name();
    QString text = c.Handle()->property("text").toString();
    if (text.isEmpty()) text = c.Handle()->property("title").toString();
    return c.ClassName() + "(" + FromQt(text) + ")";
}

// Every pair of controls on one parent whose places overlap: "upper over lower", sorted.
inline std::vector<std::string> OverlapStacking(const TForm& form) {
    std::map<const QWidget*, std::string> labels;
    for (const TControl* c : form.Components())
        labels[c->Handle()] = ControlLabel(*c);
    std::vector<std::string> pairs;
    std::vector<const QWidget*> parents{form.Handle()};
    for (const TControl* c : form.Components())
        parents.push_back(c->Handle());
    for (const QWidget* parent : parents) {
        std::vector<const QWidget*> children;
        for (const QObject* child : parent->children()) {
            const auto* w = qobject_cast<const QWidget*>(child);
            if (w != nullptr && labels.count(w) != 0) children.push_back(w);
        }
        // Children stand bottom first.
        for (size_t i = 0; i < children.size(); ++i)
            for (size_t j = i + 1; j < children.size(); ++j)
                // Two controls of one label (the multiplier cells) tell nothing of the order.
                if (children[i]->geometry().intersects(children[j]->geometry()) &&
                    labels.at(children[i]) != labels.at(children[j]))
                    pairs.push_back(labels.at(children[j]) + " over " + labels.at(children[i]));
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}
