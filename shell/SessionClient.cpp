/*
 * Holds the client's connection state and login, and tells the observers when a value really
 * changes. The setters return at once on an equal value and store the new one before calling out,
 * so an observer that reads the session sees it. Leaving the logged-in states through
 * SetEtatClient also empties the HTTP credentials, before the state observer runs.
 */
#include "shell/SessionClient.h"


namespace {
TSessionClient* sessionCourante = nullptr;
}

TSessionClient* SessionCourante() { return sessionCourante; }
void DefinirSessionCourante(TSessionClient* session) { sessionCourante = session; }

void TSessionClient::SetEtatClient(TypeEtatClient nouvelEtat)
{
    if (nouvelEtat == etat_)
        return;
    const TypeEtatClient ancien = etat_;
    if (TracerEtat)
        TracerEtat("de " + NomEtatClient(ancien) + " \xE0 " + NomEtatClient(nouvelEtat));
    // State and flag are set before any observer runs. An observer may itself set another state;
    // that nested change is then announced in full before this call returns.
    etat_ = nouvelEtat;
    change_ = true;
    // Below the logged-in state nobody is logged in: the web service must not
    // keep accepting the former credentials.
    if (nouvelEtat < Logue)
        SetIdentifiantsHttp(std::string());
    if (SurChangementEtat)
        SurChangementEtat(ancien, nouvelEtat);
}

bool TSessionClient::GetEtatClientChange()
{
    const bool change = change_;
    change_ = false;
    return change;
}

void TSessionClient::ForcerChangementEtatClient()
{
    if (TracerEtat)
        TracerEtat("ForcerChangementEtatClient ()");
    change_ = true;
}

void TSessionClient::SetUtilisateurConnecte(const std::string& code)
{
    if (code == utilisateurConnecte_)
        return;
    utilisateurConnecte_ = code;
    if (SurChangementUtilisateur)
        SurChangementUtilisateur();
}

bool TSessionClient::EnvoyerLogin(IEmetteurLogin& client)
{
    if (loginEnvoye_) {
        SetUtilisateurConnecte(CodeUtilisateur);
        return false;
    }
    client.Loguer(CodeUtilisateur, MotDePasse);
    // Marked only after Loguer has returned: if it raises, the next call sends the login again.
    loginEnvoye_ = true;
    return true;
}

void TSessionClient::SetIdentifiantsHttp(const std::string& valeur)
{
    if (valeur == identifiantsHttp_)
        return;
    identifiantsHttp_ = valeur;
    if (SurIdentifiantsHttp)
        SurIdentifiantsHttp(identifiantsHttp_);
}

std::string ConstruireIdentifiantsHttp(const std::string& code, const std::string& motDePasse)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string clair = code + ":" + motDePasse;
    std::string sortie = "Basic ";
    std::size_t i = 0;
    for (; i + 3 <= clair.size(); i += 3) {
        // Three bytes make four characters of 6 bits: "A:b" is 0x413A62, giving indexes 16, 19,
        // 41, 34 and "QTpi". The unsigned casts keep accented characters from spreading their sign
        // bit over the other bytes.
        const unsigned v = (unsigned char)clair[i] << 16 | (unsigned char)clair[i + 1] << 8 | (unsigned char)clair[i + 2];
        sortie += alphabet[(v >> 18) & 63];
        sortie += alphabet[(v >> 12) & 63];
        sortie += alphabet[(v >> 6) & 63];
        sortie += alphabet[v & 63];
    }
    const std::size_t reste = clair.size() - i;
    // One byte left gives two characters and "=="; two give three and "=": "a:" becomes "YTo=".
    if (reste > 0) {
        unsigned v = (unsigned char)clair[i] << 16;
        if (reste == 2)
            v |= (unsigned char)clair[i + 1] << 8;
        sortie += alphabet[(v >> 18) & 63];
        sortie += alphabet[(v >> 12) & 63];
        sortie += reste == 2 ? alphabet[(v >> 6) & 63] : '=';
        sortie += '=';
    }
    return sortie;
}
