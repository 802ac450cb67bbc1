// The plain message dialog of the toolkit and its queue: a message with a
// picture and colour by genre, a bold title above the text, and a fixed
// row of answer buttons. Messages go to a queue and are shown one after
// the other in the order of the calls; a message asked while the queue is
// being shown (from code running in a message's modal loop) waits and is
// shown after the current one, and its call answers 2 at once.
//
// The windowed program shows the skinned dialogs instead
// (ui/dialogues/OLMessagesAvecDelai.h); these stay the toolkit's plain ones.
#pragma once

#include "runtime/InterfaceUtilisateur.h"
#include "ui/base/OLConstantes.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;

// First part of the caption of the program's messages.
extern std::string TitreApplicationMessages;

// Caption word of a genre ("Information" for genre 0 only when the
// buttons are exactly OK); empty above 5.
std::string MotGenreMessage(TypeGenreMessage Genre, TypeBoutonsMessage Boutons);
TColor CouleurGenreMessage(TypeGenreMessage Genre);

// Layout of a message without a control. HauteurLabels gives the height of
// the title and text labels together for a label width.
struct TDispositionMessage {
    bool ScrollBar = false;
    int LargeurLabels = 408;
    int H = 0;               // labels + 23
    int HauteurClient = 0;   // 155, H + 37 or 455
    int HauteurPanneau = 0;  // 118, H or 418
};
TDispositionMessage DispositionMessage(const std::function<int(int largeur)>& HauteurLabels,
                                       int LargeurScrollBar = 15);

// The buttons of a message, in reading order from left to right, with
// their left position in a 500-pixel row; none for a value outside the
// table of the message form.
struct TBoutonMessage {
    int Resultat;
    std::string Libelle;
    int Largeur;
    int Gauche;
    bool Defaut;
    bool Annulation;
};
std::vector<TBoutonMessage> BoutonsMessageParDefaut(TypeBoutonsMessage Boutons, int LargeurPanneau = 500);

// The message box type used without the queue: 3 yes/no/cancel, 4 yes/no,
// 5 retry/cancel, 1 OK/cancel, 0 OK.
int TypeBoiteMessage(TypeBoutonsMessage Boutons);

// The message form of one message.
class TRynMessageForm : public QDialog {
    Q_OBJECT
public:
    TRynMessageForm(const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                    TypeBoutonsMessage Boutons, QWidget* Controle, int Delai);
    ~TRynMessageForm() override;

    QLabel* LabelTitre() const { return labelTitre_; }
    QLabel* LabelTexte() const { return labelTexte_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }
    bool ScrollBarVisible() const { return scrollVisible_; }
    // The buttons shown, in reading order.
    const std::vector<QPushButton*>& BoutonsAffiches() const { return boutons_; }
    QSize TailleClient() const { return size(); }
    const TDispositionMessage& Disposition() const { return disposition_; }
    // One tick of the delay timer: closes with 1 at or past the deadline.
    void Tick();
    void FermerParDelai() { done(1); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override { done(2); }

private:
    QLabel* labelTitre_ = nullptr;
    QLabel* labelTexte_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    bool scrollVisible_ = false;
    std::vector<QPushButton*> boutons_;
    QPushButton* annulation_ = nullptr;
    QTimer* timer_ = nullptr;
    std::int64_t echeance_ = 0;
    TDispositionMessage disposition_;
};

int AfficherMessageParDefaut(bool Interactif, const std::string& Texte, const std::string& Titre,
                             TypeGenreMessage Genre, TypeBoutonsMessage Boutons, QWidget* Controle, bool Immediat);
void AfficherMessageAvecDelaiParDefaut(const std::string& Texte, const std::string& Titre, int Delai,
                                       TypeGenreMessage Genre, TypeBoutonsMessage Boutons, bool Immediat);

// The queue's steps.
void AjouterMessageEnAttente(const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                             TypeBoutonsMessage Boutons, QWidget* Controle, int Delai);
int AfficherMessagesEnAttente();
int NombreMessagesEnAttente();
// The queue exists from the start; without it (freed) messages go to a
// plain message box, or to the log without a windowed application.
void CreerFileMessages();
void LibererFileMessages();

// For tests: called with each message form just before it is shown; what
// it raises is a failure of the showing.
void DefinirCrochetFicheMessage(std::function<void(TRynMessageForm&)> crochet);
