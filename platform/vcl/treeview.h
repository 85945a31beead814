// A tree of texts: nodes with children, expanded or collapsed, each showing a state picture
// chosen by its state index from the pictures the owner gives the tree.
#pragma once

#include "platform/vcl/controls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;
class QTreeWidget;
class QTreeWidgetItem;
class TTreeView;

class TTreeNode {
public:
    std::string Text() const { return FText; }
    TTreeNode* Parent() const { return FParent; }
    const std::vector<TTreeNode*>& Children() const { return FChildren; }
    int StateIndex() const { return FStateIndex; }
    void SetStateIndex(int index);
    bool Expanded() const;
    void Expand();
    void Collapse();
    // Free for the owner (the lexicon keeps what a node stands for here).
    intptr_t Data = 0;

private:
    friend class TTreeView;
    TTreeView* FTree = nullptr;
    QTreeWidgetItem* FItem = nullptr;
    TTreeNode* FParent = nullptr;
    std::vector<TTreeNode*> FChildren;
    std::string FText;
    int FStateIndex = -1;
};

class TTreeView : public TControl {
public:
    explicit TTreeView(TWinControl* parent);
    ~TTreeView() override;
    // A root node after the last one, or a child after the parent's last child.
    TTreeNode* AddRoot(const std::string& text);
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    void Clear();
    const std::vector<TTreeNode*>& Roots() const { return FRoots; }
    TTreeNode* Selected() const;
    // Selects the node as a click would (OnChange follows); nullptr clears the selection.
    void Select(TTreeNode* node);
    // Sorts roots and every node's children by text while on.
    void SetSortType(bool byText);
    // The picture shown for a state index.
    void SetStatePicture(int index, const QImage& picture);

    std::function<void(TObject*, TTreeNode*)> OnChange;
    std::function<void(TObject*, TTreeNode*)> OnExpanded;
    std::function<void(TObject*, TTreeNode*)> OnCollapsed;

private:
    friend class TTreeNode;
    QTreeWidget* Tree() const;
    TTreeNode* NodeOf(QTreeWidgetItem* item) const;
    void ShowState(TTreeNode* node);
    void ReorderChildren(TTreeNode* parent);
    std::vector<std::unique_ptr<TTreeNode>> FNodes;
    std::vector<TTreeNode*> FRoots;
    std::vector<std::unique_ptr<QImage>> FPictures;
    bool FSorted = false;
};
