// Check-box messages that close themselves after a delay, and the skinned
// message routines installed behind AfficherMessage and
// AfficherMessageAvecDelai in the windowed program.
//
// The delay runs on the user interface's clock (ui/base/Horloge.h): a timer
// ticks, and a tick at or past the deadline closes the dialog with result
// 1 (the recorded button is left alone). The timer is not stopped: a dialog
// still waiting in the queue at the deadline closes at the first tick
// after it is shown.
#pragma once

#include "ui/dialogues/OLMessagesNCheckBox.h"
#include "runtime/InterfaceUtilisateur.h"

#include <cstdint>
#include <memory>

class QTimer;

class IAvecDelai {
public:
    virtual ~IAvecDelai() = default;
    virtual int Delai() = 0;
    virtual void SetDelai(int ms) = 0;
    virtual void FermerParDelai() = 0;
};

class TOLCustomDelai : public IAvecDelai {
public:
    explicit TOLCustomDelai(QDialog* dialogue) : dialogue_(dialogue) {}
    ~TOLCustomDelai() override;
    int Delai() override;
    // 0 stops and frees the timer; another value (re)starts the countdown.
    void SetDelai(int ms) override;
    void FermerParDelai() override;
    // One tick of the timer: closes the dialog once the deadline is reached.
    void Tick();
    // The dialog shows: the countdown starts again from now, so that a
    // message shown later than it was asked for (behind another) stays
    // for its whole delay.
    void Afficher();

private:
    QDialog* dialogue_;
    QObject* guetteur_ = nullptr;
    QTimer* timer_ = nullptr;
    int delai_ = 0;
    std::int64_t echeance_ = 0;
};

#define QZ_AVEC_DELAI                                                                                                  \
public:                                                                                                                \
    IAvecDelai* AvecDelai() { return &delai_; }                                                                        \
                                                                                                                       \
private:                                                                                                               \
    TOLCustomDelai delai_{this};

class TOLSkinBoiteDeDialogueNCheckBoxAvecDelai : public TOLSkinBoiteDeDialogueNCheckBox {
    Q_OBJECT
public:
    using TOLSkinBoiteDeDialogueNCheckBox::TOLSkinBoiteDeDialogueNCheckBox;
    QZ_AVEC_DELAI
};

class TOLConfirmationNCheckBoxAvecDelai : public TOLConfirmationNCheckBox {
    Q_OBJECT
public:
    using TOLConfirmationNCheckBox::TOLConfirmationNCheckBox;
    QZ_AVEC_DELAI
};

class TOLInformationNCheckBoxAvecDelai : public TOLInformationNCheckBox {
    Q_OBJECT
public:
    using TOLInformationNCheckBox::TOLInformationNCheckBox;
    QZ_AVEC_DELAI
};

class TOLMrFicheNCheckBoxAvecDelai : public TOLMrFicheNCheckBox {
    Q_OBJECT
public:
    using TOLMrFicheNCheckBox::TOLMrFicheNCheckBox;
    QZ_AVEC_DELAI
};

#undef QZ_AVEC_DELAI

// The message buttons as dialog buttons: Oui, Non, Annuler, OK ("&Valider"
// when the flags are exactly OK and Annuler, else "&Fermer"), Reessayer,
// Oui pour tous, Non pour tous; 0x20 has none.
TOLBDBoutons BoutonsDialogueDeMessage(TypeBoutonsMessage boutons);

// The skinned message routines (arguments and results of the message
// service). Without Interactif nothing is shown: 1 for genres 3 and 4, else
// 6. Genres 0 and 3 are information dialogs, 1 a confirmation, 4 the
// assistant, any other a general dialog captioned with Titre. The skin
// data is the one given to DefinirSkinDataMessagesSkinee, else the
// application's skin data 1 (DonneesSkinParDefaut); the dialogs
// belong to no window (the routines free them once shown).
// A message with a delay opens by itself: it stays above the windows open
// and keeps the keyboard while it is the modal window on top (made active
// again when a window under it takes the activation).
// JamaisDiffere: a message the program shows by itself, shown at once over
// the messages open rather than put in the waiting queue behind them.
int AfficherMessageSkinee(bool Interactif, const std::string& Texte, const std::string& Titre,
                          TypeGenreMessage Genre, TypeBoutonsMessage Boutons, QWidget* Controle, bool Immediat,
                          bool JamaisDiffere = false);
void AfficherMessageAvecDelaiSkinee(const std::string& Texte, const std::string& Titre, int Delai,
                                    TypeGenreMessage Genre, TypeBoutonsMessage Boutons, bool Immediat);
void DefinirSkinDataMessagesSkinee(TOLbsSkinData* skinData);

