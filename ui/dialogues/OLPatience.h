// The waiting and progress window: a small borderless rounded window with
// a logo, a main text, an optional secondary line, an endless gauge or a
// value gauge, the words "Veuillez patienter" and an optional interrupt
// button. While it is shown the other windows of the program take no
// input; Escape hides it. It does not run the event loop itself.
//
// Also here: the global progress display (one for the whole program) and
// the run-with-waiting routines of the windowed program.
#pragma once

#include "ui/base/OLConstantes.h"
#include "ui/style/OLSkinnable.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class TOLGaugeInfinie;
class TOLbsSkinData;
class TFicheProgression;

using TOLPatienceOptions = std::uint8_t;
constexpr TOLPatienceOptions OLPOAvecInterruption = 0x01;
constexpr TOLPatienceOptions OLPOInfinie = 0x02;
constexpr TOLPatienceOptions OLPOPourcentageProgression = 0x04;
constexpr TOLPatienceOptions OLPOChiffreProgression = 0x08;
constexpr TOLPatienceOptions OLPOAfficherRestant = 0x10;
constexpr TOLPatienceOptions OLPODecroissant = 0x20;
constexpr TOLPatienceOptions OLPOInfoSecondaire = 0x40;
constexpr TOLPatienceOptions OLPOActualisationSurTimer = 0x80;

class IPatience {
public:
    virtual ~IPatience() = default;
    virtual bool Interrompu() = 0;
    virtual void DefinirTexte(const std::string& Texte) = 0;
    virtual void TexteInfoProgression(const std::string& Texte) = 0;
    virtual void Valeur(std::uint32_t v) = 0;
    virtual void ValeurMin(std::uint32_t v) = 0;
    virtual void ValeurMax(std::uint32_t v) = 0;
    virtual void Avancer(std::uint32_t Pas) = 0;
    virtual void Afficher() = 0;
    virtual void Masquer() = 0;
};

// Sizes of the parts of the window, for its size arithmetic.
struct TPartiesPatience {
    int HauteurTexte = 0, LargeurTexte = 0;
    bool Secondaire = false;
    int HauteurSecondaire = 0, LargeurSecondaire = 0;
    bool Infinie = false;
    int HauteurInfinie = 0;
    bool Jauge = false;
    int HauteurJauge = 0;
    int HauteurAttente = 0, LargeurAttente = 0;
    bool Bouton = false;
    int HauteurBouton = 0, LargeurBouton = 0;
};
// The client size the parts ask for (the logo is a square as high as the
// client area, then a 4-pixel gap), before the minimum of 400 x 80.
QSize TailleClientPatience(const TPartiesPatience& p);

class TOLCustomPatience : public QWidget, public TOLSkinnableControle, public IPatience {
    Q_OBJECT
public:
    TOLCustomPatience(QWidget* proprietaire, const std::string& Texte, TOLPatienceOptions Options,
                      TOLbsSkinData* SkinData);
    // "Traitement en cours ...", endless gauge, no skin data.
    explicit TOLCustomPatience(QWidget* proprietaire);
    ~TOLCustomPatience() override;

    // IPatience
    bool Interrompu() override { return interrompu_; }
    void DefinirTexte(const std::string& Texte) override;
    void TexteInfoProgression(const std::string& Texte) override;
    void Valeur(std::uint32_t v) override;
    void ValeurMin(std::uint32_t v) override;
    void ValeurMax(std::uint32_t v) override;
    void Avancer(std::uint32_t Pas) override;
    void Afficher() override;
    void Masquer() override;

    std::uint32_t LireValeur() const { return valeur_; }
    std::uint32_t LireValeurMin() const { return valeurMin_; }
    std::uint32_t LireValeurMax() const { return valeurMax_; }
    std::string Caption() const;
    void SetCaption(const std::string& c);
    TOLPatienceOptions Options() const { return options_; }
    void SetOptions(TOLPatienceOptions o);

    // What the value gauge shows: its value and its progress text.
    int ValeurJauge() const;
    std::string TexteJauge() const { return texteJauge_; }

    QLabel* LabelTexte() const { return labelTexte_; }
    QLabel* LabelSecondaire() const { return labelSecondaire_; }
    QLabel* LabelAttente() const { return labelAttente_; }
    QProgressBar* Jauge() const { return jauge_; }
    TOLGaugeInfinie* JaugeInfinie() const { return jaugeInfinie_; }
    QPushButton* BoutonInterrompre() const { return bouton_; }
    TColor CouleurFond() const { return couleurFond_; }
    TColor CouleurBordure() const { return couleurBordure_; }
    QSize TailleClient() const { return QSize(width() - 16, height() - 16); }

    void AjusterTaille();

protected:
    virtual void Initialiser(const std::string& Texte, TOLPatienceOptions Options, TOLbsSkinData* SkinData);
    void AppliquerOptions();
    void Actualiser();
    void ActualiserSelonDelai();
    void Disposer();

    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

    TColor couleurFond_ = 0;
    TColor couleurBordure_ = 0;

private:
    QWidget* logo_ = nullptr;
    QLabel* labelTexte_ = nullptr;
    QLabel* labelSecondaire_ = nullptr;
    QLabel* labelAttente_ = nullptr;
    QProgressBar* jauge_ = nullptr;
    TOLGaugeInfinie* jaugeInfinie_ = nullptr;
    QPushButton* bouton_ = nullptr;
    TOLPatienceOptions options_ = 0;
    bool interrompu_ = false;
    std::uint32_t valeurMin_ = 0;
    std::uint32_t valeurMax_ = 100;
    std::uint32_t valeur_ = 0;
    std::int64_t derniereActualisation_ = 0;
    std::string texteJauge_;
};

// The skinned window: background Nuance1 and border Nuance6 of its skin
// data's colour set, again whenever the skin data changes.
class TOLSkinPatience : public TOLCustomPatience {
    Q_OBJECT
public:
    TOLSkinPatience(QWidget* proprietaire, const std::string& Texte, TOLPatienceOptions Options,
                    TOLbsSkinData* SkinData);

private:
    void appliquerSkin(TOLbsSkinData* s);
};

// The program's window of the global progress (null until made), the plain
// progress form used when there is none, and the window the running work
// can reach (set by ExecuterAvecProgression and
// ExecuterProcedureParametreAvecPatience while their work runs).
extern TOLSkinPatience* PatienceGlobale;
extern TFicheProgression* FicheProgressionCourante;
extern IPatience* PatienceCourante;

void DebuterProgressionFenetree(QWidget* Proprietaire, const std::string& Texte);
void AvancerProgressionFenetree(const std::string& Texte, int Valeur, int Maximum, bool Creer);
void TerminerProgressionFenetree();

// Run-with-waiting. Each shows its window, runs the work, and hides and
// frees the window whatever happens; an exception goes on to the caller.
// The skinned ones use the skin data given here, else the application's
// skin data 1. The entry points the other layers go through are those of
// runtime/InterfaceUtilisateur.h; the windowed service runs them here.
void DefinirSkinDataPatience(TOLbsSkinData* skinData);
void ExecuterAvecPatienceParDefaut(const std::string& Texte, const std::function<void()>& Methode);
// An endless gauge while the work runs.
void ExecuterAvecPatienceSkinee(const std::string& Texte, const std::function<void()>& Methode);
void ExecuterProcedureAvecPatience(const std::string& Texte, const std::function<void()>& Procedure);
void ExecuterAvecPatience2(const std::string& Texte, const std::function<void()>& Procedure);
void ExecuterMethodeAvecPatience(const std::string& Texte, const std::function<void()>& Methode);
void ExecuterMethodeParametreAvecPatience(const std::string& Texte, int Parametre,
                                          const std::function<void(int)>& Methode);
// The same, the window being PatienceCourante while the work runs.
void ExecuterProcedureParametreAvecPatience(const std::string& Texte, const std::function<void(int)>& Procedure,
                                            int Parametre);
// The work run Nombre times under a decreasing value gauge showing the
// count left, set every tenth repetition (from Nombre down to 1, when the
// count is a multiple of 10, before that repetition).
void RepeterProcedureAvecPatience(const std::string& Texte, const std::function<void()>& Procedure,
                                  std::uint32_t Nombre);
void RepeterMethodeAvecPatience(const std::string& Texte, std::uint32_t Nombre, const std::function<void()>& Methode);
// An endless gauge, or a value gauge with AvecValeur; an interrupt button
// with AvecInterruption; the window is PatienceCourante while the work runs.
void ExecuterAvecProgression(const std::string& Texte, const std::function<void()>& Procedure, bool AvecValeur,
                             bool AvecInterruption);
