// Another X client for the display tests: the source side of an XDND drag (its own window
// owning XdndSelection and handing over a "text/uri-list"), and keys held through XTest.
#pragma once

#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tkx::test {

// Plays the source side of an XDND drag over its own X connection, so that a test can drop a list
// on a window and look at the answers. The constructor takes XdndSelection; Enter then stores the
// target that Position, Drop and Leave send to, so it has to come first. Answers are seen only
// while Poll runs: it notes them in the public fields and serves the list when the target asks for
// it. Nothing here waits for the target, so a test calls Poll again until the field it needs has
// changed.
class XdndSource {
public:
    // A connection of its own to the display; `uriList` is what a drop hands over.
    XdndSource(const std::string& display, std::string uriList) : list_(std::move(uriList))
    {
        dpy_ = XOpenDisplay(display.c_str());
        // Without a connection the window and atoms stay 0; the caller has to check Ok() before
        // any other call.
        if (!dpy_)
            return;
        // The window is never mapped. It exists to own the selection and to be named as the source
        // in each message.
        window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        auto atom = [this](const char* name) { return XInternAtom(dpy_, name, False); };
        enter_ = atom("XdndEnter");
        position_ = atom("XdndPosition");
        status_ = atom("XdndStatus");
        leave_ = atom("XdndLeave");
        drop_ = atom("XdndDrop");
        finished_ = atom("XdndFinished");
        selection_ = atom("XdndSelection");
        typeList_ = atom("XdndTypeList");
        copy_ = atom("XdndActionCopy");
        uriListType_ = atom("text/uri-list");
        XSetSelectionOwner(dpy_, selection_, window_, CurrentTime);
        // The round trip makes sure the server has recorded the owner before a target can ask for
        // the selection.
        XSync(dpy_, False);
    }
    ~XdndSource()
    {
        if (dpy_)
            XCloseDisplay(dpy_);
    }
    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    bool Ok() const { return dpy_ != nullptr; }
    Display* Dpy() const { return dpy_; }

    // XdndEnter offering these types (more than three go into XdndTypeList) to the target.
    void Enter(unsigned long target, std::vector<Atom> types = {}, long version = 5)
    {
        target_ = target;
        if (types.empty())
            types.push_back(uriListType_);
        // The version sits in the top byte: 5 gives 0x05000000. Bit 0 is free for the "more than
        // three types" flag set below.
        long l1 = version << 24;
        long l[3] = {0, 0, 0};
        if (types.size() > 3) {
            l1 |= 1;
            // Xlib takes format 32 data as an array of longs, which is what a vector of Atom
            // holds, even where a long has 64 bits.
            XChangeProperty(dpy_, window_, typeList_, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(types.data()), static_cast<int>(types.size()));
        } else {
            // Slots without a type stay 0, which is None.
            for (size_t i = 0; i < types.size(); ++i)
                l[i] = static_cast<long>(types[i]);
        }
        Send(enter_, l1, l[0], l[1], l[2]);
    }
    // Root coordinates share one long, x in the upper half: x 100 and y 50 give 6553650. y must be
    // within 0 to 65535 to stay out of x's half.
    void Position(int x, int y) { Send(position_, 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(copy_)); }
    void Drop() { Send(drop_, 0, CurrentTime, 0, 0); }
    void Leave() { Send(leave_, 0, 0, 0, 0); }

    // Answers what came: XdndStatus and XdndFinished are noted, conversions of the selection
    // answered with the list.
    void Poll()
    {
        // XPending does not block, so an empty queue ends the loop at once.
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type == ClientMessage && ev.xclient.message_type == status_) {
                ++statuses;
                accepted = (ev.xclient.data.l[1] & 1) != 0;
                action = static_cast<Atom>(ev.xclient.data.l[4]);
            } else if (ev.type == ClientMessage && ev.xclient.message_type == finished_) {
                finished = true;
                finishedAccepted = (ev.xclient.data.l[1] & 1) != 0;
            } else if (ev.type == SelectionRequest) {
                ++requests;
                XSelectionRequestEvent& r = ev.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                // Property 0 (None) tells the requestor that the conversion was refused; it stays
                // so for types other than the list.
                reply.xselection.property = 0;
                if (r.target == uriListType_ && r.property) {
                    // The data must be in the property before the notify goes out, because the
                    // requestor reads it on that event.
                    XChangeProperty(dpy_, r.requestor, r.property, uriListType_, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list_.data()), static_cast<int>(list_.size()));
                    reply.xselection.property = r.property;
                }
                XSendEvent(dpy_, r.requestor, False, NoEventMask, &reply);
            }
        }
        XFlush(dpy_);
    }

    // A key held down or released as the keyboard would (XTest).
    void HoldKey(KeySym key, bool down)
    {
        // XTest takes keycodes, so the keysym is looked up in the current keyboard mapping first.
        XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, key), down ? True : False, 0);
        XSync(dpy_, False);
    }

    // These are not reset by a new Enter: the counts run on, and the flags keep the last answer.
    int statuses = 0;
    bool accepted = false;
    Atom action = 0;
    int requests = 0;
    bool finished = false;
    bool finishedAccepted = false;

private:
    void Send(Atom type, long l1, long l2, long l3, long l4)
    {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = target_;
        ev.xclient.message_type = type;
        ev.xclient.format = 32;
        // The first long names the source window, which is where the target sends its status and
        // finish.
        ev.xclient.data.l[0] = static_cast<long>(window_);
        ev.xclient.data.l[1] = l1;
        ev.xclient.data.l[2] = l2;
        ev.xclient.data.l[3] = l3;
        ev.xclient.data.l[4] = l4;
        XSendEvent(dpy_, target_, False, NoEventMask, &ev);
        XFlush(dpy_);
    }

    Display* dpy_ = nullptr;
    ::Window window_ = 0;
    unsigned long target_ = 0;
    std::string list_;
    Atom enter_ = 0, position_ = 0, status_ = 0, leave_ = 0, drop_ = 0, finished_ = 0, selection_ = 0, typeList_ = 0,
         copy_ = 0, uriListType_ = 0;
};

}  // namespace tkx::test
