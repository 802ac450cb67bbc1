// The content of the check-box messages: a message (title and text), a
// question (title and text), named check boxes, radio buttons and buttons,
// and one check box at the bottom, laid out from the top; past HauteurMax
// a scroll bar appears on the right and the texts wrap narrower.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QScrollBar;

// Click handler of an added control (it receives the control).
using TSurClicControle = std::function<void(QWidget*)>;

class TFrameNCheckBox : public QWidget {
    Q_OBJECT
public:
    explicit TFrameNCheckBox(QWidget* parent = nullptr);
    ~TFrameNCheckBox() override;

    // The five texts (Windows-1252); writing one lays the frame out again.
    std::string TitreMessage() const { return textes_[0]; }
    std::string Message() const { return textes_[1]; }
    std::string TitreQuestion() const { return textes_[2]; }
    std::string MessageQuestion() const { return textes_[3]; }
    std::string LibelleCheckBoxBas() const { return textes_[4]; }
    void SetTitreMessage(const std::string& t) { definirTexte(0, t); }
    void SetMessage(const std::string& t) { definirTexte(1, t); }
    void SetTitreQuestion(const std::string& t) { definirTexte(2, t); }
    void SetMessageQuestion(const std::string& t) { definirTexte(3, t); }
    void SetLibelleCheckBoxBas(const std::string& t);

    int Largeur() const { return largeur_; }
    int HauteurMin() const { return hauteurMin_; }
    int HauteurMax() const { return hauteurMax_; }
    void SetLargeur(int v);
    void SetHauteurMin(int v);
    void SetHauteurMax(int v);

    bool CheckBoxBasCochee() const;
    void SetCheckBoxBasCochee(bool v);

    void AjouterCheckBox(const std::string& caption, int niveau, const std::string& nom, int position, bool coche,
                         TSurClicControle surClic);
    void AjouterRadioButton(const std::string& caption, int niveau, const std::string& nom, int position, bool coche,
                            TSurClicControle surClic);
    void AjouterBouton(const std::string& caption, const std::string& nom, int position, TSurClicControle surClic);
    void RetirerControle(const std::string& nom);
    // The control of a name (without regard to case), null when none.
    QWidget* Controle(const std::string& nom) const;
    TSurClicControle SurClic(const std::string& nom) const;
    void SetSurClic(const std::string& nom, TSurClicControle surClic);
    int GroupeIndex(const std::string& nom) const;
    void SetGroupeIndex(const std::string& nom, int groupe);
    int NombreControles() const;
    std::string NomControle(int n) const;

    QLabel* LabelTitreMessage() const { return labels_[0]; }
    QLabel* LabelMessage() const { return labels_[1]; }
    QLabel* LabelTitreQuestion() const { return labels_[2]; }
    QLabel* LabelMessageQuestion() const { return labels_[3]; }
    QCheckBox* CheckBoxBas() const { return checkBoxBas_; }
    QWidget* PanelCheckBox() const { return panelCheckBox_; }
    QWidget* PanelMessages() const { return panelMessages_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }
    bool ScrollBarVisible() const { return scrollVisible_; }

private:
    struct Entree {
        std::string nom;
        QWidget* controle;
        int niveau;
        int groupe;
        TSurClicControle surClic;
    };

    void definirTexte(int i, const std::string& t);
    void ajouterControle(QWidget* controle, const std::string& nom, int position, int niveau,
                         const std::string& caption, bool coche, TSurClicControle surClic);
    void CalculerLargeurs();
    void AppliquerTextes();
    void EmpilerControles();
    void Disposer();
    int largeurLabels() const;
    const Entree* entree(const std::string& nom) const;
    Entree* entree(const std::string& nom);

    std::string textes_[5];
    int largeur_ = 418;
    int hauteurMin_ = 118;
    int hauteurMax_ = 418;
    std::vector<Entree> controles_;
    QWidget* panelMessages_;
    QLabel* labels_[4];
    QWidget* panelCheckBox_;
    QCheckBox* checkBoxBas_;
    QScrollBar* scrollBar_;
    bool scrollVisible_ = false;
    bool enDisposition_ = false;
};
