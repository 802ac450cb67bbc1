/*
 * Converts IPv4 addresses between text, network bytes and a single 32-bit value, and gives an
 * address with its port two binary forms. The host-order value is the one stored; OctetsReseau
 * derives the network bytes from it and DepuisReseau reverses that. TIPEndPoint uses this pair for
 * both its socket address and its stream form.
 */
#include "messaging/AdresseIP.h"

#include "runtime/Erreur.h"
#include "runtime/SysUtils.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cctype>

const TChaineRessource OLIPAddress_RS_OLIPAddress_TryParse{"OLIPAddress_RS_OLIPAddress_TryParse", 65330,
                                                            "la cha\xEEne %s n'est pas une adresse valide"};

TIPAddress TIPAddress::DepuisReseau(const std::uint8_t o[4])
{
    // Shifting makes the result independent of the machine's byte order: C0 A8 01 02 gives
    // 0xC0A80102.
    return TIPAddress((std::uint32_t(o[0]) << 24) | (std::uint32_t(o[1]) << 16) | (std::uint32_t(o[2]) << 8) | o[3]);
}

TIPAddress TIPAddress::DepuisHote(std::uint32_t adresse) { return TIPAddress(adresse); }
TIPAddress TIPAddress::Any() { return TIPAddress(0); }
TIPAddress TIPAddress::Broadcast() { return TIPAddress(0xFFFFFFFFu); }
TIPAddress TIPAddress::Loopback() { return TIPAddress(0x7F000001u); }

std::optional<TIPAddress> TIPAddress::Parse(const std::string& texte)
{
    std::string t;
    for (char c : texte)
        if (!std::isspace(static_cast<unsigned char>(c)))
            t += c;
    if (t == "255.255.255.255")
        return Broadcast();
    in_addr a{};
    // The return value tells failure apart from a valid 0.0.0.0.
    if (t.empty() || inet_aton(t.c_str(), &a) == 0)
        return std::nullopt;
    return TIPAddress(ntohl(a.s_addr));
}

TErreurPossedee TIPAddress::TryParse(const std::string& texte)
{
    if (Parse(texte))
        return {};
    return TErreurPossedee(new TErreur(TexteErreurParse(texte)));
}

std::string TIPAddress::TexteErreurParse(const std::string& texte)
{
    return Format(LoadResString(OLIPAddress_RS_OLIPAddress_TryParse), {texte});
}

void TIPAddress::OctetsReseau(std::uint8_t o[4]) const
{
    o[0] = std::uint8_t(adresse_ >> 24);
    o[1] = std::uint8_t(adresse_ >> 16);
    o[2] = std::uint8_t(adresse_ >> 8);
    o[3] = std::uint8_t(adresse_);
}

std::string TIPAddress::ToString() const
{
    std::uint8_t o[4];
    OctetsReseau(o);
    return std::to_string(o[0]) + "." + std::to_string(o[1]) + "." + std::to_string(o[2]) + "." +
           std::to_string(o[3]);
}

QZ_DEFINIR_CLASSE(TIPEndPoint, TCustomSerializable)

TIPEndPoint::TIPEndPoint(const TIPAddress& adresse, std::int32_t port) : adresse_(adresse), port_(port) {}

std::string TIPEndPoint::AdresseSocket() const
{
    // Zero filling supplies the high byte of the family word and the eight trailing bytes.
    std::string s(16, '\0');
    s[0] = 2;
    // High byte first: port 443 (0x01BB) gives 01 BB.
    s[2] = char(std::uint8_t(port_ >> 8));
    s[3] = char(std::uint8_t(port_));
    std::uint8_t o[4];
    adresse_.OctetsReseau(o);
    std::copy(o, o + 4, s.begin() + 4);
    return s;
}

void TIPEndPoint::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    // The base part goes first; Deserialiser must read in the same order.
    TCustomSerializable::Serialiser(f, fmt);
    std::uint8_t o[4];
    adresse_.OctetsReseau(o);
    f.EcrireBrut(o, 4);
    // Only the low 16 bits of the port are written.
    const std::uint16_t p = static_cast<std::uint16_t>(port_);
    // The word's two bytes are the port in network order.
    f.EcrireWord(static_cast<std::uint16_t>((p >> 8) | (p << 8)));
}

void TIPEndPoint::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TCustomSerializable::Deserialiser(f, fmt);
    std::uint8_t o[4] = {};
    f.LireBrut(o, 4);
    adresse_ = TIPAddress::DepuisReseau(o);
    std::uint16_t w = 0;
    f.LireWord(w);
    // Undoes the swap made on writing: 0x94C0 becomes 0xC094, port 49300.
    port_ = static_cast<std::uint16_t>((w >> 8) | (w << 8));
}

void InitialiserAdresseIP()
{
    // The class name is registered again after the end-of-program pass; the
    // resource strings once.
    static bool fait = false;
    // The flag guards only the string table, so a later call still registers the class.
    if (!fait) {
        fait = true;
        static const std::array<TChaineRessource, 1> table{OLIPAddress_RS_OLIPAddress_TryParse};
        EnregistrerTableChainesRessources(table);
    }
    EnregistrerClasseSerializable(TIPEndPoint::Classe());
}
