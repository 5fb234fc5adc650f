// A window's description turned into ATK objects and signals: what changed between two
// descriptions becomes the events a screen reader listens to (names, states, focus, text
// changes and the message area's announcements).
#include <algorithm>

#include "atk_nodes.h"

namespace a11y {
namespace {

// True when the existing objects can be kept: the same ids and roles in the same order, whatever
// the texts and states. The sizes are compared first because std::equal reads as many nodes from b
// as a has.
bool SameShape(const Tree& a, const Tree& b) {
  return a.nodes.size() == b.nodes.size() &&
         std::equal(a.nodes.begin(), a.nodes.end(), b.nodes.begin(),
                    [](const Node& x, const Node& y) { return x.id == y.id && x.role == y.role; });
}

glong Characters(const std::string& text) {
  return g_utf8_strlen(text.c_str(), -1);
}

}  // namespace

// Both objects keep a plain pointer to this tree, so it must stay at one address. There are no
// children until the first Apply.
AtkTree::AtkTree(IAccessibleWindow* window) : window_(window) {
  application_ = NewApplicationObject(this);
  frame_ = NewFrameObject(this);
  atk_object_set_parent(frame_, application_);
}

AtkTree::~AtkTree() {
  for (AtkObject* child : children_) g_object_unref(child);
  g_object_unref(frame_);
  g_object_unref(application_);
}

int AtkTree::IndexOf(AtkObject* child) const {
  const auto at = std::find(children_.begin(), children_.end(), child);
  return at == children_.end() ? -1 : static_cast<int>(at - children_.begin());
}

void AtkTree::Rebuild(const Tree& next) {
  // Goes from last to first so that each index is still right once the later children are gone:
  // three children are reported as 2, 1, 0. Each signal precedes the release, while the child is
  // surely alive.
  for (std::size_t i = children_.size(); i-- > 0;) {
    g_signal_emit_by_name(frame_, "children-changed::remove", static_cast<guint>(i), children_[i]);
    g_object_unref(children_[i]);
  }
  children_.clear();
  for (const Node& node : next.nodes) {
    AtkObject* child = NewNodeObject(this, node);
    atk_object_set_parent(child, frame_);
    // Added before the signal, so that a listener asking for the child or its index finds it.
    children_.push_back(child);
    g_signal_emit_by_name(frame_, "children-changed::add", static_cast<guint>(children_.size() - 1),
                          child);
  }
}

void AtkTree::ApplyNode(AtkObject* object, const Node& before, const Node& after) {
  NodeData* data = NodeDataOf(object);
  if (!data) return;
  // Stored before any signal, since listeners may read the object back at once.
  data->node = after;
  if (before.name != after.name) atk_object_set_name(object, after.name.c_str());
  if (before.description != after.description)
    atk_object_set_description(object, after.description.c_str());
  // Both states are announced because NodeStates derives both from this one flag.
  if (before.enabled != after.enabled) {
    atk_object_notify_state_change(object, ATK_STATE_ENABLED, after.enabled);
    atk_object_notify_state_change(object, ATK_STATE_SENSITIVE, after.enabled);
  }
  if (before.checked != after.checked)
    atk_object_notify_state_change(object, ATK_STATE_CHECKED, after.checked);
  // Text is replaced whole: "ab" to "abc" is a removal of 2 characters at 0, then an insertion of
  // 3. Labels are left out because their objects have no text interface to signal on.
  if (before.text != after.text && after.role != Role::kLabel) {
    if (!before.text.empty())
      g_signal_emit_by_name(object, "text-remove", 0, static_cast<gint>(Characters(before.text)),
                            before.text.c_str());
    if (!after.text.empty())
      g_signal_emit_by_name(object, "text-insert", 0, static_cast<gint>(Characters(after.text)),
                            after.text.c_str());
    if (after.role == Role::kLiveRegion && !after.text.empty())
      g_signal_emit_by_name(object, "announcement", after.text.c_str());
  }
}

void AtkTree::Apply(const Tree& next) {
  // A copy, because tree_ is replaced at once so that callbacks during the signals read the new
  // description.
  const Tree before = tree_;
  tree_ = next;
  if (before.title != next.title) atk_object_set_name(frame_, next.title.c_str());
  if (!built_ || !SameShape(before, next)) {
    built_ = true;
    Rebuild(next);
  } else {
    for (std::size_t i = 0; i < children_.size(); ++i)
      ApplyNode(children_[i], before.nodes[i], next.nodes[i]);
  }
  if (before.active != next.active)
    atk_object_notify_state_change(frame_, ATK_STATE_ACTIVE, next.active);
  // Focus last, once every other change is known: the old owner loses it first.
  for (std::size_t i = 0; i < children_.size() && i < before.nodes.size(); ++i)
    if (before.nodes[i].focused && !next.nodes[i].focused && SameShape(before, next))
      atk_object_notify_state_change(children_[i], ATK_STATE_FOCUSED, FALSE);
  // A focused node is announced if its object is new, if it has just gained the focus, or if the
  // window has just become active around it. The shape test comes first and keeps the index into
  // the old nodes valid.
  for (std::size_t i = 0; i < children_.size(); ++i) {
    const bool was = SameShape(before, next) && before.nodes[i].focused;
    if (next.nodes[i].focused && (!was || (!before.active && next.active)))
      atk_object_notify_state_change(children_[i], ATK_STATE_FOCUSED, TRUE);
  }
}

}  // namespace a11y
