// Push buttons built on actors: ZActorButton shows a cel of its own per visual state,
// ZAnimatedActorButton plays a behaviour of its own per state; ZButtonTracker follows the
// mouse for both while the button is held down.
#pragma once

#include "framework/actors/ZActor.h"
#include "framework/forms/ZTracker.h"

class ZButtonTracker;

// The button states (automaton state word).
enum : LONG {
    kButtonPressed = 1,
    kButtonUp = 2,
    kButtonFire = 3,
    kButtonIdle = 4,
    kButtonDisabled = 5,
    kButtonFlash = 6,
    kButtonHover = 7,
    kButtonFinishing = 8,
};

class ZActorButton : public ZActor {
    DECLARE_SERIAL(ZActorButton)
public:
    ZActorButton() = default;
    ~ZActorButton() override = default;

    virtual LONG GetOption1();
    virtual void SetOption1(LONG value);
    virtual LONG GetActOnPress();
    virtual void SetActOnPress(LONG value);
    virtual LONG GetOption3();
    virtual void SetOption3(LONG value);
    virtual LONG GetOption2();
    virtual void SetOption2(LONG value);
    // FALSE: disabled when ready; TRUE: idle when disabled. The old enabled flag.
    LONG Enable(LONG enable) override;
    virtual BOOL IsEnabled();
    virtual LONG GetEnabledAtStart();
    virtual void SetEnabledAtStart(LONG value);
    // A click made by code, when running and the master allows it; flash shows the press first.
    virtual void Click(BOOL flash);
    // The pressed cel for 75 ms, then the normal one.
    virtual void Flash();
    virtual void ShowStateCel(int role);
    // The cel index of the role (1 and 3 share one); -1 for none or an index off the cels.
    virtual int GetStateCelIndex(int role);
    virtual void SetStateCelIndex(int role, int index);
    // 2 the hover sound, 3 the click sound.
    virtual void SetSound(int which, const ZStarSpec& spec);
    // Hover, up or idle.
    virtual BOOL IsReady();

    // In the fire state: the click sound, up, then the command sent up the tree.
    void Tick() override;
    void OnEnterState(LONG state) override;
    void OnExitState(LONG state) override;
    void Start() override;
    void Stop() override;
    void OnMouseEnter(const POINT* point) override;
    void OnMouseLeave(const POINT* point) override;
    BOOL OnLButtonDown(UINT keyFlags, const POINT* point) override;
    ZCustomizeForm* CreateCustomization() override;
    void SaveCustomization(ZCustomizeForm* customization) override;
    void ApplyCustomization(ZCustomizeForm* customization) override;
    void Serialize(CArchive& ar) override;

    LONG m_nCommandID = 0;
    ZStarSpec m_hoverSound;
    ZStarSpec m_clickSound;

protected:
    LONG m_bActOnPress = 0;
    LONG m_nOption1 = 1;
    LONG m_nOption2 = 0;
    LONG m_nOption3 = 1;
    LONG m_nOption4 = 0;
    LONG m_nCelIndex[5] = {-1, -1, -1, -1, -1};  // roles 0, 1 and 3, 2, 5, 4
    LONG m_bButtonEnabled = 1;  // 0 while disabled
    LONG m_bEnabledAtStart = 1;
};

class ZAnimatedActorButton : public ZAnimatedActor {
    DECLARE_SERIAL(ZAnimatedActorButton)
public:
    ZAnimatedActorButton();
    ~ZAnimatedActorButton() override = default;

    virtual LONG GetOption1();
    virtual void SetOption1(LONG value);
    virtual LONG GetActOnPress();
    virtual void SetActOnPress(LONG value);
    virtual LONG GetOption3();
    virtual void SetOption3(LONG value);
    virtual LONG GetOption2();
    virtual void SetOption2(LONG value);
    virtual void Click(BOOL flash);
    // Fire, finishing or flash.
    virtual BOOL IsBusy();
    // Every behaviour stopped, then the one with the id attached and played.
    virtual void PlayOnly(LONG id);
    virtual void SetSound(int which, const ZStarSpec& spec);
    void InitDefaults() override;

    void Tick() override;
    void OnEnterState(LONG state) override;
    void Start() override;
    void Stop() override;
    void OnMouseEnter(const POINT* point) override;
    void OnMouseLeave(const POINT* point) override;
    BOOL OnLButtonDown(UINT keyFlags, const POINT* point) override;
    ZCustomizeForm* CreateCustomization() override;
    void SaveCustomization(ZCustomizeForm* customization) override;
    void ApplyCustomization(ZCustomizeForm* customization) override;
    void Serialize(CArchive& ar) override;

    LONG m_nCommandID = 0;
    ZStarSpec m_hoverSound;
    ZStarSpec m_clickSound;

protected:
    LONG m_bActOnPress = 0;
    LONG m_nOption1 = 1;
    LONG m_nOption2 = 0;
    LONG m_nOption3 = 1;
    LONG m_nOption4 = 0;
    LONG m_nReserved = -1;
    DWORD m_nFlashStart = 0;
};

// Follows the mouse for a held button: pressed while inside, up while outside; a release
// inside fires the click.
class ZButtonTracker : public ZTracker {
public:
    explicit ZButtonTracker(ZIForm* owner) : m_pOwner(owner) {}

    void OnBegin(const POINT* point) override;
    void OnTrack(const POINT* point, DWORD a, DWORD b) override;
    void OnEnd(const POINT* point, DWORD a, DWORD b, BOOL aborted) override;

protected:
    ZIForm* m_pOwner;  // not owned
    LONG m_bInside = 0;
};
