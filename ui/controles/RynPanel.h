// Panels of the program's own: TRynPanel with its bevel colours, a colour
// while disabled and events around each resize; TGraphicPanel, a panel that
// tells after painting.
#pragma once

#include "ui/base/OLConstantes.h"
#include "ui/base/TypesControles.h"

#include <QFrame>
#include <QMargins>
#include <QWidget>

// The band between the edge and the aligned children: the border plus the
// width of each bevel present.
int MargeAlignement(TBevelCut interieur, TBevelCut exterieur, int largeurBiseau, int largeurBordure);
// The caption's rectangle, vertically centred on the height of "W".
QRect RectangleLegende(const QRect& client, int hauteurW);

class TRynCustomPanel : public QWidget {
public:
    explicit TRynCustomPanel(QWidget* parent = nullptr);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    // Single: a window border.
    bool BorderSingle() const { return frameSingle_; }
    void SetBorderSingle(bool v);
    TColor BevelInnerLightColor = 0xFFFFFF, BevelInnerShadowColor = 0xA0A0A0;
    TColor BevelOuterLightColor = 0xFFFFFF, BevelOuterShadowColor = 0xA0A0A0;
    void SetBevelColors(TColor innerLight, TColor innerShadow, TColor outerLight, TColor outerShadow);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    // clNone keeps Color while disabled.
    TColor DisabledColor() const { return disabledColor_; }
    void SetDisabledColor(TColor c);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& c);
    bool Locked = false;

    // Every child control takes the panel's state.
    void SetEnabled(bool actif);

    TEvenementControle OnPreResize, OnPostResize;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Realigner();

    TAlignment alignment_ = taCenter;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    bool frameSingle_ = false;
    TColor color_;
    TColor disabledColor_;
    QString caption_;
};

class TRynPanel : public TRynCustomPanel {
public:
    using TRynCustomPanel::TRynCustomPanel;
};

class TGraphicPanel : public QFrame {
public:
    using QFrame::QFrame;
    TEvenementControle OnPaint;

protected:
    void paintEvent(QPaintEvent* e) override;
};
