// The window's accessible objects as ATK sees them: the application, its frame, and one
// object per node of the tree (text, action or plain, by role). They live on the bridge's
// thread only.
#pragma once

#include <atk/atk.h>

#include <string>
#include <vector>

#include "a11y/accessible_tree.h"

namespace a11y {

class AtkTree;

// What every node object holds: its node as last described, and the tree it belongs to.
struct NodeData {
  Node node;
  AtkTree* tree = nullptr;
};

// The objects of one window and the ATK root that holds them.
class AtkTree {
 public:
  explicit AtkTree(IAccessibleWindow* window);
  ~AtkTree();
  AtkTree(const AtkTree&) = delete;
  AtkTree& operator=(const AtkTree&) = delete;

  AtkObject* Root() const { return application_; }
  AtkObject* Frame() const { return frame_; }
  const Tree& Current() const { return tree_; }
  IAccessibleWindow* Window() const { return window_; }
  const std::vector<AtkObject*>& Children() const { return children_; }
  int IndexOf(AtkObject* child) const;

  // Takes the new description and tells ATK what changed.
  void Apply(const Tree& next);

 private:
  void Rebuild(const Tree& next);
  void ApplyNode(AtkObject* object, const Node& before, const Node& after);

  IAccessibleWindow* window_;
  AtkObject* application_ = nullptr;
  AtkObject* frame_ = nullptr;
  std::vector<AtkObject*> children_;
  Tree tree_;
  bool built_ = false;
};

// The node data of a node object, or null for another object.
NodeData* NodeDataOf(AtkObject* object);
// A new node object of the kind its role needs.
AtkObject* NewNodeObject(AtkTree* tree, const Node& node);
// The application and frame objects of a tree.
AtkObject* NewApplicationObject(AtkTree* tree);
AtkObject* NewFrameObject(AtkTree* tree);

}  // namespace a11y
