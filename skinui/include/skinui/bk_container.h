// Containers: elements that own, place, paint and hit-test a list of child elements.
#pragma once

#include <memory>
#include <vector>

#include <skinui/bk_window.h>

// Containers refuse children below this depth of the element tree (a root is at depth 1),
// as if their tags were unknown, so that loading, placing and painting stay bounded.
constexpr int kBkMaxElementDepth = 256;

class CBkContainerWnd : public CBkWindow {
 public:
  // The first direct child with that id, else the first match below the child containers.
  virtual CBkWindow* FindChildById(int id) = 0;
  virtual void PlaceChildren() {}
  virtual void PlaceChild(CBkWindow*) {}
};

class CBkPanel : public CBkContainerWnd {
 public:
  BK_DECLARE_TAG("div")

  CBkPanel() = default;
  // Deletes the children left in the list, taken out of it first.
  ~CBkPanel() override;

  BOOL LoadFromXml(const TiXmlElement* element) override;
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  void SetHostWindow(HWND host) override;
  UINT HitTest(POINT point) override;
  BOOL HoldsChildren() override;
  BOOL PaintInRegion(HDC dc, HRGN region) override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;
  CBkWindow* FindChildById(int id) override;
  // Shows or hides the real windows hosted below this container.
  virtual void ShowHostedChildren(BOOL show);

  // Replaces all children with elements made from `first` and its following siblings.
  BOOL LoadChildren(const TiXmlElement* first);

  std::size_t GetChildCount() const { return children_.size(); }
  CBkWindow* GetChild(std::size_t index) const { return children_[index].get(); }
  int GetOnlyDrawChild() const { return only_draw_child_; }

 protected:
  // Makes `child` the last child (the caller has set its parent and host already).
  void AppendChild(std::unique_ptr<CBkWindow> child);

 private:
  // This element's depth in the tree: 1 for a root.
  int TreeDepth() const;
  void DestroyChildren();
  void ForwardMouseMove(WPARAM wparam, LPARAM lparam);

  std::vector<std::unique_ptr<CBkWindow>> children_;
  int only_draw_child_ = 0;
};

// "dlg": places every child by the child's own position within the content rectangle.
class CBkDialog : public CBkPanel {
 public:
  BK_DECLARE_TAG("dlg")

  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;
  void PlaceChildren() override;
  void PlaceChild(CBkWindow* child) override;
  virtual void PlaceAllChildren();
};
