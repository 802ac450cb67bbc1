// The borderless top-level form with a rounded outline, a framed border and
// a title band across its top: the base of the program's own pop-up forms
// (login, selections, memo entry, waiting form, about box).
//
// Layout, in form coordinates: a border of BorderWidth pixels on every side;
// with a title, the band at (4, 4), as wide as the form less 8, and the
// client area starting BorderWidth + band height + 4 from the top. The
// client area is the form's contentsRect(): a layout set on the form keeps
// inside it, and widgets placed by hand go at contentsRect().topLeft() and
// beyond. The band moves the form when dragged; with Resizeable the edges
// and the bottom-right grip resize it. Escape closes the form.
#pragma once

#include "ui/controles/OLPanelTitre.h"
#include "ui/style/OLArrondi.h"

#include <QDialog>

#include <functional>
#include <string>

// The zones of a form under the mouse.
enum : int {
    HTNOWHERE = 0,
    HTCLIENT = 1,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTBOTTOM = 15,
    HTBOTTOMRIGHT = 17,
    HTBORDER = 18,
    HTOBJECT = 19,
};

// What lies at a point of the title band.
enum class TGenreControleBande { Aucun, BoutonPlat, Autre };

// The zone of a form at a point given in client coordinates. `herite` is the
// zone without the band and the edges (client or nowhere). In the band (its
// rectangle in client coordinates, when shown with a title): a visible flat
// button is HTBORDER (it takes the click), anything else HTOBJECT (a drag).
// With `redimensionnable`, in this order: the grip (client coordinates)
// HTBOTTOMRIGHT, then within 8 pixels of the bottom, right, top and left
// edges as reckoned from the form's size, the band's height and visibility.
struct TParametresZone {
    QPoint point;
    QSize forme;
    int hauteurBande = 0;
    bool avecTitre = true;
    bool bandeVisible = true;
    QRect bande;
    TGenreControleBande genre = TGenreControleBande::Aucun;
    bool redimensionnable = false;
    QRect grip;
    int herite = HTCLIENT;
};
int ZoneForme(const TParametresZone& p);

// The border width a form takes: at least the outline's border width plus
// 0.3 times its radius (rounded, halves to even).
int LargeurBordureForme(int demandee, unsigned largeurBordure, int rayon);

class TOLCustomFormArrondie : public QDialog, public TOLArrondiControle {
    Q_OBJECT
public:
    // 424 x 211, centred on the screen at first showing, colour Nuance1 of
    // the grey set, border 4 wide, outline radius 8 (every corner rounded
    // but the top left) framed 2 pixels wide in Nuance6 of the grey set; the
    // band with its close button only, following its caption's height.
    explicit TOLCustomFormArrondie(QWidget* parent = nullptr);
    ~TOLCustomFormArrondie() override;

    bool AvecTitre() const { return avecTitre_; }
    // Keeps the client height.
    void SetAvecTitre(bool valeur);
    int BorderWidth() const { return bordure_; }
    // With the minimum of LargeurBordureForme.
    void SetBorderWidth(int valeur);
    bool Resizeable = false;
    const std::string& IdentifiantAide() const { return identifiantAide_; }
    // The help button's hint becomes the title of that help page.
    void SetIdentifiantAide(const std::string& valeur);

    TColor Couleur() const { return couleur_; }
    void SetCouleur(TColor valeur);

    int ClientWidth() const { return contentsRect().width(); }
    int ClientHeight() const { return contentsRect().height(); }
    void SetClientWidth(int valeur);
    void SetClientHeight(int valeur);

    TOLCustomPanelTitre* PanelTitre() const { return bande_; }
    TOLFlatBoutonImage* AjouterBoutonTitre(int position, const std::string& cle);
    void RetirerBoutonTitre(const std::string& cle);

    std::function<void()> OnBoutonAideTitreClick;
    std::function<void()> OnBoutonFermerTitreClick;
    std::function<void()> OnBoutonConfigutationTitreClick;
    // Replaces the form's own key handling (Escape closing it) when set.
    std::function<void(QKeyEvent*)> OnKeyDown;

    // The zone under a point of the form (form coordinates).
    int TesterZone(const QPoint& pointForme) const;
    // The grip rectangle, client coordinates.
    const QRect& RectangleGrip() const { return grip_; }

protected:
    // For skinned forms: the band made by `creerBande` (parented by the form).
    TOLCustomFormArrondie(QWidget* parent, const std::function<TOLCustomPanelTitre*(QWidget*)>& creerBande);

    void paintEvent(QPaintEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
    void mousePressEvent(QMouseEvent* evenement) override;
    void mouseMoveEvent(QMouseEvent* evenement) override;
    // The mouse went down in a zone that moves (HTOBJECT) or resizes the
    // form: the window system takes the drag over.
    virtual void CommencerGlisser(int zone);

private:
    void Initialiser(TOLCustomPanelTitre* bande);
    void Redimensionner();
    void AppliquerMarges();
    void SurHauteurBande(int ancienne, int nouvelle);

    TOLCustomPanelTitre* bande_ = nullptr;
    bool avecTitre_ = true;
    int bordure_ = 4;
    std::string identifiantAide_;
    TColor couleur_ = 0;
    QRect grip_;
    QSize tailleGrip_;
    QRegion region_;
    bool positionnee_ = false;
    bool enRedimensionnement_ = false;
};

// The first top-level form whose object name equals the text without regard
// to case; null when there is none.
QWidget* TrouverFicheGlobale(const QString& nom);
