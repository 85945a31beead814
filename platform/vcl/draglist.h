// A list box whose entries the operator drags with the mouse, within the list or onto another drag
// list box of the program. A drag starts when the mouse, held on an entry, has moved the platform's
// drag distance; the list under the mouse asks OnDragOver whether it takes a drag from that source
// and, when the mouse is let go, does the work in OnDragDrop with the drop point in its own
// coordinates. The lists change nothing themselves. GUI thread only.
#pragma once

#include "platform/vcl/lists.h"

#include <functional>
#include <memory>

class TDragListBox;
using TListDragOverEvent = std::function<bool(TDragListBox& Source)>;
using TListDragDropEvent = std::function<void(TDragListBox& Source, int X, int Y)>;

class TDragListBox : public TListBox {
public:
    explicit TDragListBox(TWinControl* parent);
    ~TDragListBox() override;
    TDragListBox(const TDragListBox&) = delete;
    TDragListBox& operator=(const TDragListBox&) = delete;

    // The entry at a point of the list's inside, -1 where no entry is (below the last one).
    int ItemAtPos(int x, int y) const;
    // The point in the middle of an entry, for a drop onto it.
    void ItemCentre(int index, int& x, int& y) const;

    TListDragOverEvent OnDragOver;
    TListDragDropEvent OnDragDrop;

private:
    class TDragFilter;
    std::unique_ptr<TDragFilter> FFilter;
};
