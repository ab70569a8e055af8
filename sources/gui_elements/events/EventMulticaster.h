// EventMulticaster: a node joining two listeners of one kind (mouse, motion,
// action or key), each a listener or another node, into one chain. Targets
// keep one listener pointer per kind and replace it by the result of add or
// remove. A chain owns its nodes; the listeners stay their owners'.
#pragma once

#include "gui_elements/events/EventListener.h"

#include <vector>

namespace gui_elements {

class EventMulticaster final : public MouseListener,
                               public MouseMotionListener,
                               public ActionListener,
                               public KeyListener {
public:
    // The chain with `b` added after `a`: a or b when the other is null,
    // the chain unchanged when it holds the listener already, else a new node.
    static MouseListener* add(MouseListener* a, MouseListener* b);
    static MouseMotionListener* add(MouseMotionListener* a, MouseMotionListener* b);
    static ActionListener* add(ActionListener* a, ActionListener* b);
    static KeyListener* add(KeyListener* a, KeyListener* b);

    // The chain without the listener; nodes that lose a side are deleted.
    static MouseListener* remove(MouseListener* chain, MouseListener* listener);
    static MouseMotionListener* remove(MouseMotionListener* chain, MouseMotionListener* listener);
    static ActionListener* remove(ActionListener* chain, ActionListener* listener);
    static KeyListener* remove(KeyListener* chain, KeyListener* listener);

    // Deletes the chain's nodes when its target goes. The listeners are not
    // touched: their owners may have deleted them already.
    static void release(MouseListener* chain);
    static void release(MouseMotionListener* chain);
    static void release(ActionListener* chain);
    static void release(KeyListener* chain);

    // Whether the chain holds the listener, searched through nested nodes.
    template <class Listener> static bool contains(Listener* chain, Listener* listener);

    bool isMulticaster() const override { return true; }

    // Both sides, a first. The drag operations of mouse listeners reach
    // only a single listener, never a chain.
    void mouseClicked(MouseEvent* event) override;
    void mouseEntered(MouseEvent* event) override;
    void mouseExited(MouseEvent* event) override;
    void mousePressed(MouseEvent* event) override;
    void mouseReleased(MouseEvent* event) override;
    void mouseMoved(MouseEvent* event) override;
    void mouseDragged(MouseEvent* event) override;
    void mouseDragMoved(MouseEvent* event) override;
    void actionPerformed(ActionEvent* event) override;
    void keyPressed(KeyEvent* event) override;
    void keyReleased(KeyEvent* event) override;
    void keyClicked(KeyEvent* event) override;

private:
    enum class Kind { Mouse, Motion, Action, Key };

    EventMulticaster(Kind kind, void* a, void* b);
    ~EventMulticaster() override;

    // Frees a node taken out of its chain, or, while a delivery runs,
    // empties it and frees it once the delivery is over.
    static void retire(EventMulticaster* n);
    static std::vector<EventMulticaster*>& retiredNodes();

    template <class Listener> static Kind kindOf();
    template <class Listener> static EventMulticaster* node(Listener* listener);
    template <class Listener> static Listener* addChain(Listener* a, Listener* b);
    template <class Listener> static Listener* removeChain(Listener* chain, Listener* listener);
    template <class Listener> static void releaseChain(Listener* chain);
    // Whether the pointer is a live node of the listener's kind, found
    // without calling into it.
    template <class Listener> static bool isNode(const Listener* listener);
    const void* identity() const;
    template <class Listener> Listener* sideA() const { return static_cast<Listener*>(m_a); }
    template <class Listener> Listener* sideB() const { return static_cast<Listener*>(m_b); }

    // Runs `call` on both sides when the node joins listeners of that kind.
    template <class Listener, class Call> void forward(Call call) const;

    Kind m_kind;
    // The address of each side's interface part of the node's kind. Kept
    // untyped so that going back to it never looks into the object, which
    // may be gone when the chain is released.
    void* m_a;
    void* m_b;
};

template <class Listener> EventMulticaster* EventMulticaster::node(Listener* listener)
{
    return static_cast<EventMulticaster*>(listener);
}

template <class Listener> bool EventMulticaster::contains(Listener* chain, Listener* listener)
{
    if (chain == nullptr) {
        return false;
    }
    if (chain == listener) {
        return true;
    }
    if (!chain->isMulticaster()) {
        return false;
    }
    EventMulticaster* n = node(chain);
    return contains(n->template sideA<Listener>(), listener)
        || contains(n->template sideB<Listener>(), listener);
}

} // namespace gui_elements
