// The program's hint windows: a speech bubble whose pointer aims at the
// control (the default), a rounded rectangle, and a white rounded rectangle
// (string lists). The hint manager picks the window for each control by its
// exact class and, once installed on the application, shows it in place of
// Qt's own tooltip. Hint windows live on the GUI thread. Texts are
// Windows-1252.
#pragma once

#include <QRect>
#include <QRegion>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <typeindex>

// The hint windows' shared settings: with the flag set (always, here) a hint
// hides on the usual input.
struct TOLHintProprietes {
    bool MasquerSurSaisie = true;
};

// Made for one showing; the window that receives it keeps the properties.
struct TOLHintData {
    TOLHintProprietes* Proprietes = nullptr;
    QWidget* Controle = nullptr;
};

// The kinds of hint window.
enum class TClasseHint { HintStandard, OLHintBulle, OLHintArrondi, OLHintArrondiBlanc };

// The rectangle the plain hint window takes for a text: the text's bounds
// word-wrapped within the width, 6 wider and 2 higher.
QRect RectangleHintStandard(const QFont& police, int largeurMaximale, const std::string& texte);

class TOLHint : public QWidget {
    Q_OBJECT
public:
    explicit TOLHint(QWidget* parent = nullptr);

    virtual QRect CalcHintRect(int largeurMaximale, const std::string& texte, TOLHintData* donnees);
    // Places the window over the rectangle (screen coordinates) and shows it;
    // the data, when given, is taken (its properties kept) and freed.
    virtual void ActivateHintData(const QRect& rectangle, const std::string& texte,
                                  std::unique_ptr<TOLHintData> donnees);
    // The usual answer on the GUI thread, false from any other.
    bool ShouldHideHint() const;

    const std::string& Texte() const { return texte_; }
    TOLHintProprietes* Proprietes() const { return proprietes_; }
    // The window's background colour (the application's hint colour).
    QColor Couleur;

protected:
    void ActivateHint(const QRect& rectangle, const std::string& texte);
    void paintEvent(QPaintEvent* evenement) override;

    std::string texte_;
    TOLHintProprietes* proprietes_ = nullptr;
};

// Shows itself with the application's tooltip animation off (put back as
// it was afterwards).
class TOLHintSansAnimation : public TOLHint {
    Q_OBJECT
public:
    using TOLHint::TOLHint;

protected:
    void ActiverSansAnimation(const QRect& rectangle, const std::string& texte);
};

// The speech bubble: its pointer on the corner CoinPointe (0 top left:
// bubble below and to the right of its control, 1 top right: below, to the
// left, 2 bottom left: above, to the right, 3 bottom right: above, to the
// left).
class TOLHintBulle : public TOLHintSansAnimation {
    Q_OBJECT
public:
    using TOLHintSansAnimation::TOLHintSansAnimation;

    // The plain rectangle for a width of 200 whatever is asked; the radius
    // (half the smaller side, at most 8); 2r + 10 more at the right, 10 at
    // the bottom.
    QRect CalcHintRect(int largeurMaximale, const std::string& texte, TOLHintData* donnees) override;
    void ActivateHintData(const QRect& rectangle, const std::string& texte,
                          std::unique_ptr<TOLHintData> donnees) override;

    // The bubble for the plain rectangle of its text, and its radius.
    static QRect TailleBulle(const QRect& rectangleStandard, int& rayon);
    // Moves the rectangle next to the control (its client area P..Q in screen
    // coordinates) inside the desktop and gives the pointer's corner.
    static QRect PlacerBulle(const QRect& controleEcran, QRect rectangle, const QRect& bureau, int& coin);
    // The bubble's outline for a window W x H.
    static QRegion RegionBulle(int largeur, int hauteur, int rayon, int coin);

    int CoinPointe = 0;
    int RayonBulle = 8;
    bool RegionAFaire = false;

protected:
    void paintEvent(QPaintEvent* evenement) override;
};

class TOLHintArrondi : public TOLHintSansAnimation {
    Q_OBJECT
public:
    using TOLHintSansAnimation::TOLHintSansAnimation;

    // The plain rectangle for the width asked, 2r more at the right.
    static QRect TailleArrondi(const QRect& rectangleStandard, int& rayon);
    QRect CalcHintRect(int largeurMaximale, const std::string& texte, TOLHintData* donnees) override;
    void ActivateHintData(const QRect& rectangle, const std::string& texte,
                          std::unique_ptr<TOLHintData> donnees) override;

    int RayonBulle = 8;
    bool RegionAFaire = false;

protected:
    void paintEvent(QPaintEvent* evenement) override;
    // The text centred, word-wrapped.
    virtual void DessinerTexte(QPainter& peintre, const QRect& rectangle);
};

class TOLHintArrondiBlanc : public TOLHintArrondi {
    Q_OBJECT
public:
    using TOLHintArrondi::TOLHintArrondi;

protected:
    void paintEvent(QPaintEvent* evenement) override;
};

// Shows a cell's text as Qt's tooltip at `position` (screen coordinates)
// for `controle`, the tooltip letting the mouse through to what it covers:
// a hint shown by the pointer lies over the next cells, and a click there
// is for the cell, never lost on the hint.
void MontrerBulleCellule(const QPoint& position, const QString& texte, QWidget* controle);

// A hint window of that kind (owned by the caller).
std::unique_ptr<TOLHint> CreerHint(TClasseHint classe, QWidget* parent = nullptr);

// What the show-hint handler decides for one control.
struct TInfosHint {
    QWidget* Controle = nullptr;
    TClasseHint Classe = TClasseHint::HintStandard;
    std::unique_ptr<TOLHintData> Donnees;
};

// Picks the hint window for each control. Installed on the application, it
// shows the widgets' tooltips in the chosen window.
class THintManager : public QObject {
    Q_OBJECT
public:
    explicit THintManager(QObject* parent = nullptr);
    ~THintManager() override;

    // Nothing for an empty text; otherwise the window kind for the exact
    // class of the control (the default when the table has none) and the
    // data to give it.
    void PreparerHint(std::string& texte, TInfosHint& infos);

    // The class table: exact classes of controls to window kinds.
    void Associer(std::type_index classeControle, TClasseHint classe) { table_[classeControle] = classe; }
    TClasseHint ClasseParDefaut = TClasseHint::HintStandard;
    TOLHintProprietes& Proprietes() { return proprietes_; }

    // Takes over the application's tooltips (and gives them back when
    // destroyed).
    void Installer();
    TOLHint* HintAffiche() const { return affiche_.get(); }
    void MasquerHint();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    std::map<std::type_index, TClasseHint> table_;
    TOLHintProprietes proprietes_;
    std::unique_ptr<TOLHint> affiche_;
    bool installe_ = false;
};
