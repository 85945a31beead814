// The order of a window's controls as the operator meets it: the Tab chain and, where two controls
// on one parent overlap, which of them is drawn on top.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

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

// Every pair of named controls on one parent whose places overlap: "upper over lower", sorted.
inline std::vector<std::string> OverlapStacking(const TForm& form) {
    std::vector<std::string> pairs;
    const auto names = ControlNames(form);
    std::vector<const QWidget*> parents{form.Handle()};
    for (const TControl* c : form.Components())
        parents.push_back(c->Handle());
    for (const QWidget* parent : parents) {
        std::vector<const QWidget*> named;
        for (const QObject* child : parent->children()) {
            const auto* w = qobject_cast<const QWidget*>(child);
            if (w == nullptr) continue;
            const auto found = names.find(w);
            if (found != names.end() && !found->second.empty()) named.push_back(w);
        }
        // Children stand bottom first.
        for (size_t i = 0; i < named.size(); ++i)
            for (size_t j = i + 1; j < named.size(); ++j)
                if (named[i]->geometry().intersects(named[j]->geometry()))
                    pairs.push_back(names.at(named[j]) + " over " + names.at(named[i]));
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}
