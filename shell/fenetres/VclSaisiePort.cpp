/*
 * Reads a port typed in place, as a number or a service name, and classes it by range. The
 * SaisirPort functions edit a copy of the caller's text and, once the entry is validated, pass it
 * to VerifierPortSaisi. That one strips the blanks, calls AnalyserPort and turns the class into a
 * message and a yes or no.
 */
#include "shell/fenetres/VclSaisiePort.h"

#include "localisation/Traduction.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/SysUtils.h"
#include "shell/fenetres/SaisieEnPlace.h"
#include "ui/grille/RynCustomList.h"

#include <netdb.h>
#include <arpa/inet.h>

#include <algorithm>

namespace {

// Reads a whole decimal integer with an optional sign: "-80" gives -80, while "", "+" and "80a"
// fail. On failure `valeur` is left as it was.
bool lireEntier(const std::string& texte, int& valeur)
{
    if (texte.empty())
        return false;
    std::size_t i = texte[0] == '-' || texte[0] == '+' ? 1 : 0;
    if (i == texte.size())
        return false;
    long long v = 0;
    for (; i < texte.size(); ++i) {
        if (texte[i] < '0' || texte[i] > '9')
            return false;
        v = v * 10 + (texte[i] - '0');
        // Stopping here keeps v from overflowing on long texts. One above the int maximum is let
        // through because -2147483648 is valid; without the minus sign it is refused after the
        // loop.
        if (v > 0x7FFFFFFFLL + 1)
            return false;
    }
    if (texte[0] == '-')
        v = -v;
    if (v > 0x7FFFFFFF || v < -0x7FFFFFFFLL - 1)
        return false;
    valeur = static_cast<int>(v);
    return true;
}

bool chercherService(const std::string& nom, const std::string& protocole, int& port)
{
    // The entry lies in storage that a later lookup may overwrite, so the port is copied out at
    // once.
    const servent* s = getservbyname(nom.c_str(), protocole.c_str());
    if (!s)
        return false;
    // s_port is in network byte order: on a little-endian host port 80 is held as 0x5000.
    port = ntohs(static_cast<std::uint16_t>(s->s_port));
    return true;
}

} // namespace

std::uint8_t AnalyserPort(const std::string& texte, const std::string& nomProtocole, int numeroProtocole,
                          int& port)
{
    int valeur = 0;
    if (lireEntier(texte, valeur)) {
        port = valeur;
    } else {
        int trouve = 0;
        bool ok = !nomProtocole.empty() && chercherService(texte, nomProtocole, trouve);
        if (!ok && numeroProtocole != 0)
            ok = chercherService(texte, std::to_string(numeroProtocole), trouve);
        if (!ok)
            return ServiceInconnu;
        port = trouve;
    }
    // 0, negative numbers and values such as 70000 match neither range and end as PortInvalide.
    if (port >= 1 && port <= 49151)
        return PortReserve;
    if (port >= 49152 && port <= 65535)
        return PortDynamique;
    return PortInvalide;
}

bool VerifierPortSaisi(std::string& texte, std::uint8_t protocole)
{
    // For a protocol other than these two the name stays empty and the number 0, so AnalyserPort
    // looks up no service and a name is unknown.
    std::string nom;
    int numero = 0;
    if (protocole == ProtocoleUdp) {
        nom = "udp";
        numero = 17;
    } else if (protocole == ProtocoleTcp) {
        nom = "tcp";
        numero = 6;
    }
    // Removed before the analysis, so "80 80" is read as 8080.
    texte.erase(std::remove(texte.begin(), texte.end(), ' '), texte.end());
    int port = 0;
    switch (AnalyserPort(texte, nom, numero, port)) {
    case ServiceInconnu:
        AfficherMessage(true, Format(TexteCle("VclSaisiePortFormatServiceNonTrouve"), {texte}), "", GMStandard,
                        MDBOk);
        return true;
    case PortInvalide:
        AfficherMessage(true, Format(TexteCle("VclSaisiePortFormatPortInvalide"), {port}), "", GMStandard, MDBOk);
        return false;
    case PortReserve:
        AfficherMessage(true, Format(TexteCle("VclSaisiePortFormatPortReserve"), {port}), "", GMStandard, MDBOk);
        return true;
    default:
        return true;
    }
}

bool SaisirPortRectangle(std::string& texte, std::uint8_t protocole, QWidget* controle, const QRect& rectangle,
                         bool texteLibre)
{
    std::string saisi = texte;
    if (!TSaisieEnPlace::Saisir(controle, rectangle, saisi, 30,
                                texteLibre ? TSaisieEnPlace::Genre::Texte : TSaisieEnPlace::Genre::Chiffres))
        return false;
    const bool accepte = VerifierPortSaisi(saisi, protocole);
    texte = saisi;
    return accepte;
}

bool SaisirPort(std::string& texte, std::uint8_t protocole, QWidget* controle, bool enCellule, int colonne,
                int ligne, const QRect& rectangle, TypeToucheDeValidation& touche, bool texteLibre)
{
    // The entry field's data types: any text, or digits only.
    const int typeDonnee = texteLibre ? 0 : 5;
    std::string saisi = texte;
    bool valide = false;
    if (enCellule) {
        // A control that is not such a list ends the call before an entry opens, with `texte` and
        // `touche` untouched.
        auto* liste = dynamic_cast<TRynCustomList*>(controle);
        if (!liste)
            return false;
        valide = SaisirTexteCellule(liste, typeDonnee, colonne, ligne, 30, true, true, ValiderSurRetour, touche,
                                    saisi);
    } else {
        valide = SaisirTexte(controle, typeDonnee, rectangle, 30, true, true, false, ValiderSurRetour, touche, saisi);
    }
    if (!valide)
        return false;
    const bool accepte = VerifierPortSaisi(saisi, protocole);
    texte = saisi;
    return accepte;
}

bool SaisirPortCellule(std::string& texte, std::uint8_t protocole, TRynCustomList* liste, int colonne, int ligne,
                       TypeToucheDeValidation& touche, bool texteLibre)
{
    // The empty rectangle is not read in cell mode.
    return SaisirPort(texte, protocole, liste, true, colonne, ligne, QRect(), touche, texteLibre);
}
