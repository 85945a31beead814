/*
 * Keeps two trees in step: TTreeNode objects owned by FNodes, and the widget's items that show
 * them. Each node points to its item, and each item stores its node's address, which NodeOf reads
 * to turn Qt signals into calls with nodes. FRoots and FChildren hold plain pointers in display
 * order. Node pointers handed out stay valid until Clear or the end of the tree.
 */
#include "platform/vcl/treeview.h"

#include "platform/vcl/qtext.h"

#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>

namespace {
// The item data slot that holds the address of the TTreeNode.
constexpr int NodeRole = Qt::UserRole + 1;
} // namespace

void TTreeNode::SetStateIndex(int index) {
    FStateIndex = index;
    if (FTree != nullptr) FTree->ShowState(this);
}

bool TTreeNode::Expanded() const {
    return FItem != nullptr && FItem->isExpanded();
}

void TTreeNode::Expand() {
    if (FItem != nullptr) FItem->setExpanded(true);
}

void TTreeNode::Collapse() {
    if (FItem != nullptr) FItem->setExpanded(false);
}

TTreeView::TTreeView(TWinControl* parent) : TControl(parent, new QTreeWidget) {
    SetOwnColor(clWindow);
    Tree()->setHeaderHidden(true);
    Tree()->setColumnCount(1);
    Tree()->setRootIsDecorated(true);
    // A node's text is clipped at the edge as on Windows, never cut with "...": callers pad texts.
    Tree()->setTextElideMode(Qt::ElideNone);
    QObject::connect(Tree(), &QTreeWidget::currentItemChanged, [this](QTreeWidgetItem* item) {
        // The item is null when nothing is current any more, so OnChange must accept a null node.
        if (OnChange) OnChange(this, NodeOf(item));
    });
    QObject::connect(Tree(), &QTreeWidget::itemClicked, [this] {
        if (OnClick) OnClick(this);
    });
    QObject::connect(Tree(), &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* item) {
        if (OnExpanded) OnExpanded(this, NodeOf(item));
    });
    QObject::connect(Tree(), &QTreeWidget::itemCollapsed, [this](QTreeWidgetItem* item) {
        if (OnCollapsed) OnCollapsed(this, NodeOf(item));
    });
}

TTreeView::~TTreeView() {
    // The items carry addresses of nodes that are freed right after this body. They go first, with
    // signals blocked, so no handler is called during the teardown.
    QSignalBlocker block(Tree());
    Tree()->clear();
}

QTreeWidget* TTreeView::Tree() const {
    return static_cast<QTreeWidget*>(Handle());
}

TTreeNode* TTreeView::NodeOf(QTreeWidgetItem* item) const {
    if (item == nullptr) return nullptr;
    return reinterpret_cast<TTreeNode*>(item->data(0, NodeRole).value<quintptr>());
}

TTreeNode* TTreeView::AddRoot(const std::string& text) {
    return AddChild(nullptr, text);
}

TTreeNode* TTreeView::AddChild(TTreeNode* parent, const std::string& text) {
    // Nodes are allocated singly, so their addresses survive when the vector grows.
    FNodes.push_back(std::make_unique<TTreeNode>());
    TTreeNode* node = FNodes.back().get();
    node->FTree = this;
    node->FParent = parent;
    node->FText = text;
    node->FItem = new QTreeWidgetItem(QStringList{ToQt(text)});
    node->FItem->setData(0, NodeRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(node)));
    // Building the tree must not look like a selection, so OnChange stays quiet here.
    QSignalBlocker block(Tree());
    if (parent == nullptr) {
        FRoots.push_back(node);
        Tree()->addTopLevelItem(node->FItem);
    } else {
        parent->FChildren.push_back(node);
        parent->FItem->addChild(node->FItem);
    }
    // Re-sorts the siblings on every insertion, so it is cheaper to fill a large tree first and
    // turn sorting on afterwards.
    if (FSorted) ReorderChildren(parent);
    return node;
}

void TTreeView::Clear() {
    {
        // The widget is emptied before the nodes its items refer to are freed, and OnChange does
        // not report the lost selection.
        QSignalBlocker block(Tree());
        Tree()->clear();
    }
    FRoots.clear();
    FNodes.clear();
}

TTreeNode* TTreeView::Selected() const {
    return NodeOf(Tree()->currentItem());
}

void TTreeView::Select(TTreeNode* node) {
    Tree()->setCurrentItem(node != nullptr ? node->FItem : nullptr);
}

void TTreeView::SetSortType(bool byText) {
    FSorted = byText;
    // Turning sorting off keeps the present order; only later additions go to the end.
    if (!byText) return;
    ReorderChildren(nullptr);
    for (const auto& node : FNodes)
        ReorderChildren(node.get());
}

void TTreeView::ReorderChildren(TTreeNode* parent) {
    // Case does not count, as in the platform's own tree; equal texts keep their order.
    std::vector<TTreeNode*>& list = parent == nullptr ? FRoots : parent->FChildren;
    // "beta", "Alpha", "alpha" becomes "Alpha", "alpha", "beta".
    std::stable_sort(list.begin(), list.end(), [](const TTreeNode* a, const TTreeNode* b) {
        return QString::compare(ToQt(a->FText), ToQt(b->FText), Qt::CaseInsensitive) < 0;
    });
    QSignalBlocker block(Tree());
    // Taking items out makes Qt choose another current item. The old one is remembered and set
    // again at the end, all with signals blocked.
    QTreeWidgetItem* current = Tree()->currentItem();
    if (parent == nullptr) {
        // Taking an item hands it over without deleting it, so the same items can be added again
        // in the new order.
        while (Tree()->topLevelItemCount() > 0)
            Tree()->takeTopLevelItem(Tree()->topLevelItemCount() - 1);
        for (TTreeNode* node : list)
            Tree()->addTopLevelItem(node->FItem);
    } else {
        // Emptying the parent must not leave it closed, so its state is read before and restored
        // once the children are back.
        const bool expanded = parent->FItem->isExpanded();
        parent->FItem->takeChildren();
        for (TTreeNode* node : list)
            parent->FItem->addChild(node->FItem);
        parent->FItem->setExpanded(expanded);
    }
    if (current != nullptr) Tree()->setCurrentItem(current);
}

void TTreeView::SetStatePicture(int index, const QImage& picture) {
    if (index < 0) return;
    // Setting index 3 first grows the list to 4 slots; slots 0 to 2 stay null and show no icon.
    if (FPictures.size() <= static_cast<size_t>(index)) FPictures.resize(static_cast<size_t>(index) + 1);
    FPictures[static_cast<size_t>(index)] = std::make_unique<QImage>(picture);
    // Nodes may have received this index before its picture existed, so they are redrawn now.
    for (const auto& node : FNodes)
        if (node->FStateIndex == index) ShowState(node.get());
}

void TTreeView::ShowState(TTreeNode* node) {
    const size_t index = static_cast<size_t>(node->FStateIndex);
    // The sign is tested first because -1 turns into a huge number as size_t. An index without a
    // picture clears the icon.
    if (node->FStateIndex >= 0 && index < FPictures.size() && FPictures[index] != nullptr)
        node->FItem->setIcon(0, QIcon(QPixmap::fromImage(*FPictures[index])));
    else
        node->FItem->setIcon(0, QIcon());
}
