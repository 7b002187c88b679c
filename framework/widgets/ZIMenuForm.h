// ZIMenuForm: a pop-up floating form of buttons that holds the mouse capture while running; a
// press outside parks it off the world, a button's message goes on to its parent.
#pragma once

#include "framework/widgets/ZIFloatingForm.h"

class ZIMenuForm : public ZIFloatingForm {
    DECLARE_SERIAL(ZIMenuForm)
public:
    ZIMenuForm() = default;
    ~ZIMenuForm() override = default;

    // TRUE closes: the menu moves left until its right edge lies at least 20 pixels left of the
    // world's left edge (0 without a world) and gives up the capture; FALSE brings it back to
    // where it was closed and takes the capture again. Nothing when already in that state.
    virtual void ParkMenu(BOOL flag);

    void SetCloseAfterChoice(LONG flag) { m_bCloseAfterChoice = flag; }
    LONG IsClosed() const { return m_bClosed; }

    // The floating record, then a version word and the close-after-choice word.
    void Serialize(CArchive& ar) override;
    void Start() override;
    void Stop() override;
    // A press or double click of either button outside the menu closes it.
    BOOL OnCapturedMouse(UINT message, UINT keyFlags, const POINT* point) override;
    // A button's message goes to the parent with the menu as its sender (closing the menu first
    // unless told otherwise); every other message, and any while stopped: FALSE, nowhere.
    BOOL Route(ZAutomatonMessage* message) override;

protected:
    LONG m_bCloseAfterChoice = 1;
    LONG m_bClosed = 0;
    RECT m_rcBeforeClosing = {0, 0, 0, 0};
};
