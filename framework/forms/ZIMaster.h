// ZIMaster: the host of a form tree: it provides the forms' object source, surfaces and host
// window, redraws, sounds, registration, mouse capture and the modal tracking loop. The library
// holds no master; a hosting program derives one.
#pragma once

#include "framework/automata/ZAutomaton.h"

class CWnd;
class ZIForm;
class ZStarFileManager;
class ZStarSpec;
class ZSurface;
class ZTracker;

class ZIMaster : public ZAutomaton {
    DECLARE_DYNAMIC(ZIMaster)
public:
    ~ZIMaster() override = default;

    // Tick steps the running forms of the tree; Route receives the messages that climb out of
    // the top form (its answer is OR-ed into that form's result).

    // The object source through which forms load children, cels and pictures.
    virtual ZStarFileManager* GetSource() = 0;
    // The window that parents the controls of window forms.
    virtual CWnd* GetHostWindow() = 0;
    // The world form; its bounds limit dragging.
    virtual ZIForm* GetWorld() = 0;
    // The surface the tree is drawn on.
    virtual ZSurface* GetDrawSurface() = 0;
    // A surface whose width sets how far window forms are parked.
    virtual ZSurface* GetScreenSurface() = 0;
    // Receives the word of ZIForm::ForwardToMaster; the answer is passed back.
    virtual DWORD Request58(DWORD word) = 0;
    virtual void PlaySound(const ZStarSpec& spec) = 0;
    // The world the host has realised.
    virtual void SetWorld(ZIForm* world) = 0;
    // Brings the rectangle of the draw surface up to date.
    virtual void RefreshRect(const RECT* rect, DWORD a, DWORD b) = 0;
    // Redraws the rectangle, or everything for none.
    virtual void Redraw(const RECT* rect, DWORD flags) = 0;
    // Draws pending changes at once.
    virtual void UpdateNow(DWORD flags) = 0;
    // Nonzero when the master accepts the form.
    virtual DWORD RegisterForm(ZIForm* form) = 0;
    // Nonzero when the form was unregistered.
    virtual BOOL UnregisterForm(ZIForm* form) = 0;
    // Nonzero refuses a click made by code.
    virtual BOOL Request75() = 0;
    // From now on every mouse message goes to the form's OnCapturedMouse.
    virtual BOOL CaptureMouse(ZIForm* form) = 0;
    virtual BOOL ReleaseMouse(ZIForm* form) = 0;
    // Runs a modal mouse loop that calls the tracker's hooks, begin first and end last; the
    // limit rectangle (none: no limit) bounds the mouse position.
    virtual void TrackMouse(ZTracker* tracker, const POINT* start, const RECT* limit, const RECT* world) = 0;

protected:
    ZIMaster() = default;
};
