// The GObject types behind the window's accessible objects: the application (ATK's root)
// and the frame, whose children come from the tree, and the nodes: plain ones (labels),
// text ones (edit boxes, the message area) and action ones (check box, button).
#include "atk_nodes.h"

namespace a11y {
namespace {

// Every object of ours starts with the ATK object and the tree it belongs to; node objects
// also hold their node.
struct CpObject {
  // Must stay the first member: GObject, ATK and the casts in this file all treat a pointer to the
  // object as a pointer to this part.
  AtkObject parent;
  // Not owned. It is filled in after g_object_new by the New...Object functions, and every
  // callback below relies on it.
  AtkTree* tree;
  // Owned by the node object: allocated in NewNodeObject, deleted in NodeFinalize, and null in the
  // application and the frame.
  NodeData* data;  // nodes only
};
struct CpObjectClass {
  AtkObjectClass parent;
};
using CpApplication = CpObject;
using CpApplicationClass = CpObjectClass;
using CpFrame = CpObject;
using CpFrameClass = CpObjectClass;
using CpNode = CpObject;
using CpNodeClass = CpObjectClass;
using CpTextNode = CpObject;
using CpTextNodeClass = CpObjectClass;
using CpActionNode = CpObject;
using CpActionNodeClass = CpObjectClass;

// One cast serves every type here because all of them share the CpObject layout, and an interface
// pointer such as AtkText* is the address of the object itself.
AtkTree* TreeOf(gpointer object) {
  return reinterpret_cast<CpObject*>(object)->tree;
}
// For node objects only: the application and the frame have null data, which this would
// dereference. The reference shows the node as AtkTree::ApplyNode last stored it.
const Node& NodeOf(gpointer object) {
  return reinterpret_cast<CpObject*>(object)->data->node;
}

void AddStates(AtkStateSet* states, std::initializer_list<AtkStateType> list) {
  for (AtkStateType state : list) atk_state_set_add_state(states, state);
}

// ---- application ----

gint ApplicationChildren(AtkObject*) {
  return 1;
}
AtkObject* ApplicationChild(AtkObject* object, gint index) {
  if (index != 0) return nullptr;
  // ATK's ref_child hands the caller a reference of its own to release, so one is added here and
  // the tree keeps its own.
  return ATK_OBJECT(g_object_ref(TreeOf(object)->Frame()));
}

// The macro defines cp_application_get_type and cp_application_parent_class and expects the
// class_init and init functions below under exactly these names.
G_DEFINE_TYPE(CpApplication, cp_application, ATK_TYPE_OBJECT)

void cp_application_class_init(CpApplicationClass* klass) {
  auto* atk = reinterpret_cast<AtkObjectClass*>(klass);
  atk->get_n_children = ApplicationChildren;
  atk->ref_child = ApplicationChild;
}
void cp_application_init(CpApplication*) {}

// ---- frame ----

void FrameExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                  AtkCoordType coordinates) {
  // Relative to the window, the frame's corner is the origin, so only screen coordinates need the
  // stored position.
  const Tree& tree = TreeOf(component)->Current();
  *x = coordinates == ATK_XY_SCREEN ? tree.x : 0;
  *y = coordinates == ATK_XY_SCREEN ? tree.y : 0;
  *width = tree.width;
  *height = tree.height;
}
void FrameComponent(AtkComponentIface* iface) {
  iface->get_extents = FrameExtents;
}

G_DEFINE_TYPE_WITH_CODE(CpFrame, cp_frame, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, FrameComponent))

gint FrameChildren(AtkObject* object) {
  return static_cast<gint>(TreeOf(object)->Children().size());
}
AtkObject* FrameChild(AtkObject* object, gint index) {
  const std::vector<AtkObject*>& children = TreeOf(object)->Children();
  if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(children[static_cast<std::size_t>(index)]));
}
// Matches ApplicationChild, where the frame is the application's child 0.
gint FrameIndex(AtkObject*) {
  return 0;
}
AtkStateSet* FrameStates(AtkObject* object) {
  // The parent class supplies the set, with a reference that passes to the caller; the window's
  // states are added on top of it.
  AtkStateSet* states = ATK_OBJECT_CLASS(cp_frame_parent_class)->ref_state_set(object);
  AddStates(states, {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING});
  if (TreeOf(object)->Current().active) atk_state_set_add_state(states, ATK_STATE_ACTIVE);
  return states;
}

void cp_frame_class_init(CpFrameClass* klass) {
  auto* atk = reinterpret_cast<AtkObjectClass*>(klass);
  atk->get_n_children = FrameChildren;
  atk->ref_child = FrameChild;
  atk->get_index_in_parent = FrameIndex;
  atk->ref_state_set = FrameStates;
}
void cp_frame_init(CpFrame*) {}

// ---- nodes ----

void NodeExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                 AtkCoordType coordinates) {
  // Nodes are described in screen coordinates, so any other coordinate type has the window's
  // origin subtracted: a node at x 130 in a window at x 100 is reported at 30. The frame is also
  // the parent, so the result holds for parent coordinates too.
  const Node& node = NodeOf(component);
  const Tree& tree = TreeOf(component)->Current();
  const bool screen = coordinates == ATK_XY_SCREEN;
  *x = screen ? node.x : node.x - tree.x;
  *y = screen ? node.y : node.y - tree.y;
  *width = node.width;
  *height = node.height;
}
void NodeComponent(AtkComponentIface* iface) {
  iface->get_extents = NodeExtents;
}

G_DEFINE_TYPE_WITH_CODE(CpNode, cp_node, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, NodeComponent))

gint NodeIndex(AtkObject* object) {
  // Gives -1 for an object that is no longer among the tree's children.
  return TreeOf(object)->IndexOf(object);
}

// Built afresh from the stored node on each call. ApplyNode stores the new node before it signals
// a change, so a listener that asks for the set while handling the signal sees the new state.
AtkStateSet* NodeStates(AtkObject* object) {
  AtkStateSet* states = ATK_OBJECT_CLASS(cp_node_parent_class)->ref_state_set(object);
  const Node& node = NodeOf(object);
  AddStates(states, {ATK_STATE_VISIBLE, ATK_STATE_SHOWING});
  if (node.enabled) AddStates(states, {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE});
  if (node.focusable) atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
  if (node.focused) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
  // Checkable says what the box can do and is set whether or not it is ticked; checked follows the
  // node. Labels, buttons and the message area add nothing here.
  switch (node.role) {
    case Role::kCheckBox:
      atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
      if (node.checked) atk_state_set_add_state(states, ATK_STATE_CHECKED);
      break;
    case Role::kPasswordText:
    case Role::kEntry:
      AddStates(states, {ATK_STATE_EDITABLE, ATK_STATE_SINGLE_LINE});
      break;
    case Role::kReadOnlyText:
      AddStates(states, {ATK_STATE_READ_ONLY, ATK_STATE_SINGLE_LINE});
      break;
    default:
      break;
  }
  return states;
}

// The message area is a polite live region, as a status line is.
AtkAttributeSet* NodeAttributes(AtkObject* object) {
  // Null is the empty GSList, so other nodes simply have no attributes.
  if (NodeOf(object).role != Role::kLiveRegion) return nullptr;
  AtkAttributeSet* set = nullptr;
  for (const char* name : {"live", "container-live"}) {
    // Each attribute and both of its strings are separate GLib allocations because the caller
    // frees the set piece by piece; a string literal here would be passed to g_free.
    auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attribute->name = g_strdup(name);
    attribute->value = g_strdup("polite");
    set = g_slist_append(set, attribute);
  }
  return set;
}

// Runs when the last reference goes, which can be later than the tree's own release if another
// holder remains. The parent's finalize comes last, after our part is gone.
void NodeFinalize(GObject* object) {
  delete reinterpret_cast<CpObject*>(object)->data;
  G_OBJECT_CLASS(cp_node_parent_class)->finalize(object);
}

// The text and action types derive from this one and inherit these functions, finalize included,
// which is why their own class_init functions are empty.
void cp_node_class_init(CpNodeClass* klass) {
  auto* atk = reinterpret_cast<AtkObjectClass*>(klass);
  atk->get_index_in_parent = NodeIndex;
  atk->ref_state_set = NodeStates;
  atk->get_attributes = NodeAttributes;
  G_OBJECT_CLASS(klass)->finalize = NodeFinalize;
}
void cp_node_init(CpNode*) {}

// ---- text nodes: the text as the node gives it (bullets for a password box) ----

const std::string& TextOf(AtkText* text) {
  return NodeOf(text).text;
}
// Counts characters, not bytes, since ATK's text offsets are in characters: "né" takes 3 bytes and
// counts 2.
glong Length(const std::string& text) {
  return g_utf8_strlen(text.c_str(), -1);
}
// Characters start up to end (-1: the end) of the text, as a new string.
gchar* Slice(const std::string& text, gint start, gint end) {
  // The end is clamped before the start, so that the start can then be held to a valid end. With 5
  // characters, (2, -1) becomes 2 to 5, and (7, 9) becomes 5 to 5, an empty string. The caller
  // frees the result with g_free.
  const glong length = Length(text);
  if (end < 0 || end > length) end = static_cast<gint>(length);
  if (start < 0) start = 0;
  if (start > end) start = end;
  return g_utf8_substring(text.c_str(), start, end);
}

gchar* TextGetText(AtkText* text, gint start, gint end) {
  return Slice(TextOf(text), start, end);
}
gint TextCharacterCount(AtkText* text) {
  return static_cast<gint>(Length(TextOf(text)));
}
// A Node carries no caret position, so the offset is the same for every text.
gint TextCaretOffset(AtkText*) {
  return 0;
}
gunichar TextCharacterAt(AtkText* text, gint offset) {
  const std::string& value = TextOf(text);
  // The offset just past the last character is outside too and gives 0.
  if (offset < 0 || offset >= Length(value)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(value.c_str(), offset));
}
// Characters one at a time; any larger unit is the whole text, a single line.
gchar* TextStringAt(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start,
                    gint* end) {
  // For four characters and offset 2, character granularity sets 2 and 3 and returns one
  // character, while word granularity sets 0 and 4 and returns everything.
  const std::string& value = TextOf(text);
  const gint length = static_cast<gint>(Length(value));
  if (granularity == ATK_TEXT_GRANULARITY_CHAR && offset >= 0 && offset < length) {
    *start = offset;
    *end = offset + 1;
  } else {
    *start = 0;
    *end = length;
  }
  return Slice(value, *start, *end);
}

void TextInterface(AtkTextIface* iface) {
  iface->get_text = TextGetText;
  iface->get_character_count = TextCharacterCount;
  iface->get_caret_offset = TextCaretOffset;
  iface->get_character_at_offset = TextCharacterAt;
  iface->get_string_at_offset = TextStringAt;
}

// Derives from cp_node, so extents, states and attributes come from there and only the text
// interface is added.
G_DEFINE_TYPE_WITH_CODE(CpTextNode, cp_text_node, cp_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, TextInterface))

void cp_text_node_class_init(CpTextNodeClass*) {}
void cp_text_node_init(CpTextNode*) {}

// ---- action nodes: one action, carried out by the window ----

gboolean ActionDo(AtkAction* action, gint index) {
  if (index != 0) return FALSE;
  const Node& node = NodeOf(action);
  // Judged by the last description applied on this thread.
  if (!node.enabled) return FALSE;
  // Window() is the interface given to AtkTree, here the bridge itself, which drops the action
  // once the window has gone. TRUE therefore means handed over, not done; any effect shows up in a
  // later description.
  TreeOf(action)->Window()->DoAction(node.id);
  return TRUE;
}
gint ActionCount(AtkAction*) {
  return 1;
}
// The names are string literals because ATK does not free what this returns. NodeTypeOf gives only
// check boxes and buttons this interface, so "press" stands for the button.
const gchar* ActionName(AtkAction* action, gint index) {
  if (index != 0) return nullptr;
  return NodeOf(action).role == Role::kCheckBox ? "toggle" : "press";
}

void ActionInterface(AtkActionIface* iface) {
  iface->do_action = ActionDo;
  iface->get_n_actions = ActionCount;
  iface->get_name = ActionName;
  iface->get_localized_name = ActionName;
}

G_DEFINE_TYPE_WITH_CODE(CpActionNode, cp_action_node, cp_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, ActionInterface))

void cp_action_node_class_init(CpActionNodeClass*) {}
void cp_action_node_init(CpActionNode*) {}

// There is no default case, so a compiler that checks enum switches can point out a new role. The
// final return covers values outside the enum.
AtkRole AtkRoleOf(Role role) {
  switch (role) {
    case Role::kLabel:
      return ATK_ROLE_LABEL;
    case Role::kPasswordText:
      return ATK_ROLE_PASSWORD_TEXT;
    case Role::kEntry:
      return ATK_ROLE_ENTRY;
    case Role::kReadOnlyText:
      return ATK_ROLE_TEXT;
    case Role::kCheckBox:
      return ATK_ROLE_CHECK_BOX;
    case Role::kPushButton:
      return ATK_ROLE_PUSH_BUTTON;
    case Role::kLiveRegion:
      return ATK_ROLE_STATUSBAR;
  }
  return ATK_ROLE_UNKNOWN;
}

// The type is fixed when the object is created, so a node whose role changes needs a new object;
// SameShape compares roles for this reason.
GType NodeTypeOf(Role role) {
  switch (role) {
    case Role::kCheckBox:
    case Role::kPushButton:
      return cp_action_node_get_type();
    case Role::kPasswordText:
    case Role::kEntry:
    case Role::kReadOnlyText:
    case Role::kLiveRegion:
      return cp_text_node_get_type();
    case Role::kLabel:
      // A label's text is read through its name.
      return cp_node_get_type();
  }
  return cp_node_get_type();
}

}  // namespace

NodeData* NodeDataOf(AtkObject* object) {
  // g_type_is_a also accepts the derived text and action types; the frame and the application give
  // null.
  if (!object || !g_type_is_a(G_OBJECT_TYPE(object), cp_node_get_type())) return nullptr;
  return reinterpret_cast<CpObject*>(object)->data;
}

// Returns the object with one reference, which the caller owns. The tree and the data are set
// before the ATK setters, which can notify listeners: a callback that read the object earlier
// would find both null.
AtkObject* NewNodeObject(AtkTree* tree, const Node& node) {
  auto* object = static_cast<CpObject*>(g_object_new(NodeTypeOf(node.role), nullptr));
  object->tree = tree;
  object->data = new NodeData{node, tree};
  AtkObject* atk = &object->parent;
  atk_object_set_role(atk, AtkRoleOf(node.role));
  atk_object_set_name(atk, node.name.c_str());
  atk_object_set_description(atk, node.description.c_str());
  return atk;
}

AtkObject* NewApplicationObject(AtkTree* tree) {
  auto* object = static_cast<CpObject*>(g_object_new(cp_application_get_type(), nullptr));
  object->tree = tree;
  atk_object_set_role(&object->parent, ATK_ROLE_APPLICATION);
  return &object->parent;
}

// The name is left unset here; AtkTree::Apply takes it from the window's title.
AtkObject* NewFrameObject(AtkTree* tree) {
  auto* object = static_cast<CpObject*>(g_object_new(cp_frame_get_type(), nullptr));
  object->tree = tree;
  atk_object_set_role(&object->parent, ATK_ROLE_FRAME);
  return &object->parent;
}

}  // namespace a11y
