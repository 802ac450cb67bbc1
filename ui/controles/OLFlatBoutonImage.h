// The small picture button of the program (close cross, help and tool
// buttons of the title bands, buttons of the painted tabs) and drawing
// helpers used across the toolkit. The button's picture is one strip of five
// frames side by side, each as wide as the button: normal, disabled, pressed,
// latched down, hovered. Buttons of one parent with the same group number
// behave as a radio group. Texts are Windows-1252.
#pragma once

#include "ui/base/OLConstantes.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;

class TOLFlatBoutonImage : public QWidget {
    Q_OBJECT
public:
    // 20 x 20, transparent with magenta as the transparent colour.
    explicit TOLFlatBoutonImage(QWidget* parent = nullptr);

    // The strip under that picture name (a blank 2 x 2 picture when there is
    // none, which leaves the button 0 pixels wide).
    void ChargerImage(const std::string& nom);
    // Takes the strip (a copy; a picture with an alpha channel is laid on
    // the transparent colour when Transparent); the button takes the
    // strip's height and a fifth of its width. Null: no picture.
    void DefinirImage(const QImage* image);
    void ReprendreImage();

    bool Enfonce() const { return (etat_ & EtatEnfonce) != 0; }
    // Latches a grouped button (telling the group), or releases a latched one.
    void DefinirEnfonce(bool valeur);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& valeur);
    // The caption's rectangle; empty: the whole button.
    QRect RectTexte;
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int valeur) { groupIndex_ = valeur; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool valeur);
    TColor TransparentColor() const { return couleurTransparente_; }
    void SetTransparentColor(TColor valeur);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool valeur);

    std::function<void()> OnClick;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

    // The frame shown: 0 normal, 1 disabled, 2 pressed, 3 latched down,
    // 4 hovered (disabled wins, then latched, pressed, hovered).
    int NumeroEtat() const;
    const QImage& BandeImage() const { return bande_; }
    // The picture of the current state with the caption on it (made on
    // demand; null until then or without a strip).
    const QImage& ImageEtat() const { return imageEtat_; }
    // Rebuilds the state picture and repaints; nothing without a strip.
    void Rendre();
    // How many times the state picture was rebuilt (tests).
    int NombreRendus() const { return rendus_; }

    // A click as the mouse gives it (latching in a group, then OnClick).
    void Click();

protected:
    void paintEvent(QPaintEvent* evenement) override;
    void enterEvent(QEnterEvent* evenement) override;
    void leaveEvent(QEvent* evenement) override;
    void mousePressEvent(QMouseEvent* evenement) override;
    void mouseReleaseEvent(QMouseEvent* evenement) override;
    void changeEvent(QEvent* evenement) override;

private:
    static constexpr std::uint8_t EtatDesactive = 2;
    static constexpr std::uint8_t EtatPresse = 4;
    static constexpr std::uint8_t EtatEnfonce = 8;
    static constexpr std::uint8_t EtatSurvole = 16;

    void PrevenirGroupe();
    void ReponseGroupe(TOLFlatBoutonImage* emetteur);

    QImage bande_;
    QImage imageEtat_;
    bool sourisEnfoncee_ = false;
    bool clicEnCours_ = false;
    std::uint8_t etat_ = 1;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    TColor couleurTransparente_ = 0xFF00FF;
    bool transparent_ = true;
    std::string caption_;
    int rendus_ = 0;
};

// Text measures.
struct TOLRetaillageObjet {
    // Width in pixels of the (Windows-1252) text in that font.
    static int LargeurTexte(const QFont& police, const std::string& texte);
};

// Backgrounds, gradients, hatches.
struct TOLDessinerObjet {
    // Paints behind the widget what its parent shows there: its background,
    // and with content its own painting too (not its other children).
    static void DessinerFondParent(QPainter& peintre, QWidget* controle, bool avecContenu);
    // The colour of each column (horizontal) or row (vertical) of a gradient
    // of `longueur` pixels through colours[0..n], n + 1 colours at the
    // rounded points longueur / n x i; one colour fills, none gives nothing.
    static std::vector<TColor> CouleursDegrade(int longueur, const std::vector<TColor>& couleurs);
    static void Degrade(QPainter& peintre, const QRect& rectangle, bool horizontal,
                        const std::vector<TColor>& couleurs);
    // A diagonal hatch of single pixels over left, top to right, bottom
    // (exclusive): on row y the first (y - top + 1) mod (longueur + 1)
    // pixels, then `ecart` left, `longueur` filled, and so on.
    static void Trame(QImage& image, const QRect& rectangle, int longueur, int ecart, TColor couleur);
};

// Text in a rectangle, with the system's text-drawing flags.
struct TOLEcrireTexte {
    static constexpr std::uint16_t DT_LEFT = 0x0000;
    static constexpr std::uint16_t DT_CENTER = 0x0001;
    static constexpr std::uint16_t DT_RIGHT = 0x0002;
    static constexpr std::uint16_t DT_VCENTER = 0x0004;
    static constexpr std::uint16_t DT_BOTTOM = 0x0008;
    static constexpr std::uint16_t DT_WORDBREAK = 0x0010;
    static constexpr std::uint16_t DT_SINGLELINE = 0x0020;
    static constexpr std::uint16_t DT_NOPREFIX = 0x0800;

    // A centred text too wide for its rectangle (width + 1 below the text
    // width + 4) is drawn left-aligned 3 pixels inside each side instead:
    // the rectangle and flags actually used.
    static void Ajuster(QRect& rectangle, std::uint16_t& drapeaux, int largeurTexte);
    // Transparent background; one line unless DT_WORDBREAK; "&" shown as is.
    static void EcrireTexte(QPainter& peintre, QRect rectangle, std::uint16_t drapeaux, const std::string& texte);
};
