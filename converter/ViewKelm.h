// A course's overview view: the course's overview picture at its own size (white 320 x 240
// without one), drawn through a 16-bit surface; it sizes its frame to fit.
#pragma once

#include "imaging/palette/ZPalette.h"
#include "platform/ui/mfc/AfxWin.h"

class CDocKelm;
class ZSurfaceDIB;

class CViewKelm : public CView {
    DECLARE_DYNCREATE(CViewKelm)
public:
    CViewKelm() = default;
    ~CViewKelm() override;

    CDocKelm* GetDocument() const;
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    void OnUpdate(CView*, LPARAM, CObject*) override {}

    BOOL SetupPicture() { return LoadCoursePicture(); }
    BOOL LoadCoursePicture();
    void CreateSurface(const RECT& rect, int bitsPerPixel);
    void ResizeParentToFit(BOOL centre = FALSE);
    void PaintRect(CDC* dc, const RECT* rect, BOOL render);
    void RenderSurface(const RECT* rect);
    void DrawCoursePicture();

    ZSurfaceDIB* m_pSurface = nullptr;
    ZPalette m_palette;
    int m_nWidth = 320;
    int m_nHeight = 240;
    BOOL m_bPainting = FALSE;
    BOOL m_bPaintFailed = FALSE;  // a failed paint is logged once

protected:
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags) { CView::OnKeyDown(key, repeat, flags); }
    afx_msg void OnDestroy();
    afx_msg void OnRerender() {}
    DECLARE_MESSAGE_MAP()
};

// A window placement kept in the profile, section "Window Pos\" and the window's name.
class CWndPlacement {
public:
    CWndPlacement();
    BOOL Load(const CString& name);
    BOOL Restore(const CString& name, CWnd* window);
    void Save(const CString& name, CWnd* window);
    void Write(const CString& name);
    WINDOWPLACEMENT m_wp;
};

// The section prefix of window placements.
extern const CString g_strWindowPosSection;
