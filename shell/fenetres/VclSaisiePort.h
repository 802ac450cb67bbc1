// The entry of a TCP or UDP port: a number, or, where the caller allows
// free text, the name of a service of the system's services database
// (/etc/services through getservbyname). Blanks are removed; ports of the
// dynamic range are taken silently, reserved ports and unknown service
// names with a warning, invalid ports are refused.
#pragma once

#include "ui/grille/ChampsSaisie.h"

#include <QRect>

#include <cstdint>
#include <string>

class QWidget;
class TRynCustomList;

// Results of AnalyserPort.
constexpr std::uint8_t PortDynamique = 0;      // 49152 to 65535
constexpr std::uint8_t ServiceInconnu = 1;     // not a number and no such service
constexpr std::uint8_t PortInvalide = 2;       // 0, negative or above 65535
constexpr std::uint8_t PortReserve = 3;        // 1 to 49151

// Protocols of the entry.
constexpr std::uint8_t ProtocoleUdp = 0;
constexpr std::uint8_t ProtocoleTcp = 1;

// A number in `texte` gives the port; otherwise the service of that name is
// looked up for the protocol named, then (when not found and the number is
// not 0) for the protocol's number as text. `port` receives the number found
// (unchanged for ServiceInconnu).
std::uint8_t AnalyserPort(const std::string& texte, const std::string& nomProtocole, int numeroProtocole,
                          int& port);

// The port text once entered: blanks removed, then checked with its message
// (OK button): unknown service and reserved port are warned about and
// accepted, an invalid port is refused (false). `texte` then holds the text
// typed less its blanks; a service name stays a name.
bool VerifierPortSaisi(std::string& texte, std::uint8_t protocole);

// The in-place entry of the list fields (at most 30 characters, the whole
// text selected, an empty text cancels, Return validates; digits only unless
// texteLibre) over cell (colonne, ligne) of the list `controle` when
// enCellule, else over `rectangle` of `controle` (client coordinates, no
// border); then VerifierPortSaisi. `touche` receives the key that ended the
// entry. False when the entry is not validated (`texte` unchanged) or the
// port is refused (`texte` holds the refused text less its blanks).
bool SaisirPort(std::string& texte, std::uint8_t protocole, QWidget* controle, bool enCellule, int colonne,
                int ligne, const QRect& rectangle, TypeToucheDeValidation& touche, bool texteLibre);

// SaisirPort over a cell of a list (grid column and grid row).
bool SaisirPortCellule(std::string& texte, std::uint8_t protocole, TRynCustomList* liste, int colonne, int ligne,
                       TypeToucheDeValidation& touche, bool texteLibre);

// The in-place entry of a port over `rectangle` of `controle` (at most 30
// characters; digits only unless texteLibre), then VerifierPortSaisi. False
// when the entry is not validated or the port is refused; `texte` is then
// unchanged, or holds the refused text.
bool SaisirPortRectangle(std::string& texte, std::uint8_t protocole, QWidget* controle, const QRect& rectangle,
                         bool texteLibre);
