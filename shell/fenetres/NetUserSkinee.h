// TPasswordDlgSkinee: the modal dialog that checks a person against the
// user base already loaded, without asking the data server: before the
// administration screens, before the web service stops or the window
// closes while it runs, and when the web service asks for its login.
// SaisirLogin gives three attempts (an empty code uses none);
// ConfirmerUtilisateur adds a check of the kind of user required.
//
// Main thread only.
#pragma once

#include "ui/dialogues/OLSkinFormArrondie.h"

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class TOLbsSkinButton;

// A rounded skinned form, its title band with the close button only.
class TPasswordDlgSkinee : public TOLSkinFormArrondie {
    Q_OBJECT
public:
    explicit TPasswordDlgSkinee(QWidget* parent = nullptr);

    // The number of the identified user, 0 when nobody was identified
    // (cancel, close, or three refused attempts). `ignore` is not used.
    std::int32_t SaisirLogin(const std::string& caption, const std::string& loginParDefaut, const std::string& ignore,
                             bool verrouillerCode, bool memoriserCode, bool sansVerificationProfil);
    // Kinds: 0 the supervisor, 1 an administrator of `planning`, 2 a user
    // allowed to administer. The supervisor is accepted for every kind.
    bool ConfirmerUtilisateur(std::int32_t planning, std::uint8_t genre, bool memoriserCode);

    bool CodeVerrouille = false;
    // Called by the Valider click of SaisirLogin once the person is
    // identified (the user current in the base), before the dialog closes.
    // The dialog may be open under a nested wait (a call of the web
    // service that waits for the data server): exec returns only once that
    // wait is over, and a command that acts here shows its effect at once.
    std::function<void()> AuValider;

    QLabel* Label2;
    QLineEdit* EditLogin;
    QLabel* Label1;
    QLineEdit* EditMotDePasse;
    TOLbsSkinButton* OKBtn;
    TOLbsSkinButton* CancelBtn;

    // The default code of the code field ("SPR" at start).
    static std::string& CodeParDefaut();
    // What memoriserCode does with the code of a user identified: the
    // default code, the program's current user code and the session's.
    // A caller that may drop the answer passes memoriserCode false and
    // calls this once it keeps it.
    static void MemoriserCode(const std::string& code);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void OKBtnClick();
    // The check of the code and password typed: the user's number, 0 with
    // `erreur` (8: assigned to no profile of the planning).
    std::int32_t identifier(int& erreur);

    // What SaisirLogin asks of the check (the planning of the session).
    std::int32_t planning_ = 0;
    bool sansVerificationProfil_ = false;
    // The check made by the last Valider click.
    std::int32_t numeroIdentifie_ = 0;
    int erreurIdentification_ = 0;
};
