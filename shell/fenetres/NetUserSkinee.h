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
};
