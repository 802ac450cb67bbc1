// IPv4 addresses and end points of the client/server layer.
//
// TIPAddress holds an address the way the socket interface does (family 2,
// the 32 bits in network byte order); TIPEndPoint adds a port and can be
// written to and read from a formatter. Both are plain values; any thread.
#pragma once

#include "runtime/ChainesRessources.h"
#include "runtime/ErreurPossedee.h"
#include "runtime/Serialisation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// "la chaîne %s n'est pas une adresse valide"
extern const TChaineRessource OLIPAddress_RS_OLIPAddress_TryParse;

class TIPAddress {
public:
    // From 32 bits in network byte order (first octet in the lowest byte of
    // memory: 127.0.0.1 is the bytes 7F 00 00 01).
    static TIPAddress DepuisReseau(const std::uint8_t octets[4]);
    // From the host-order value (127.0.0.1 is 0x7F000001).
    static TIPAddress DepuisHote(std::uint32_t adresse);

    static TIPAddress Any();        // 0.0.0.0
    static TIPAddress Broadcast();  // 255.255.255.255
    static TIPAddress Loopback();   // 127.0.0.1

    // Every blank is removed first. "255.255.255.255" is accepted although
    // the classic conversion reports it as its failure value; otherwise the
    // classic conversion's forms are accepted (dotted decimal, shorter forms,
    // octal and hexadecimal parts). Empty when the text is not an address.
    static std::optional<TIPAddress> Parse(const std::string& texte);
    // Success when Parse succeeds; otherwise an error whose text is
    // TexteErreurParse(texte).
    static TErreurPossedee TryParse(const std::string& texte);
    // "la chaîne <texte> n'est pas une adresse valide", the text as given.
    static std::string TexteErreurParse(const std::string& texte);

    std::int32_t Famille() const { return 2; }
    std::uint32_t Hote() const { return adresse_; }   // host order
    void OctetsReseau(std::uint8_t octets[4]) const;
    std::string ToString() const;                     // dotted decimal
    // True for 127.x.y.z.
    bool EstBouclage() const { return (adresse_ >> 24) == 127; }

    bool operator==(const TIPAddress&) const = default;

private:
    explicit TIPAddress(std::uint32_t hote) : adresse_(hote) {}
    std::uint32_t adresse_ = 0;
};

// An address and a port (host order). Registered by class name by
// InitialiserAdresseIP so that it can be read back as an object.
// Stream form after the object framing: the 4 address bytes in network
// order, then the port as a 2-byte word holding it in network order (49300
// gives the bytes C0 94).
class TIPEndPoint : public TCustomSerializable {
    QZ_CLASSE(TIPEndPoint)
    TIPEndPoint(const TIPAddress& adresse, std::int32_t port);
    explicit TIPEndPoint(TVierge v) : TCustomSerializable(v) {}

    const TIPAddress& Adresse() const { return adresse_; }
    std::int32_t Port() const { return port_; }
    // The 16-byte socket address: family 2 (little-endian word), the port in
    // network order, the address, 8 zero bytes.
    std::string AdresseSocket() const;

    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

private:
    TIPAddress adresse_ = TIPAddress::Any();
    std::int32_t port_ = 0;
};

// Module initialisation: registers TIPEndPoint and the resource string.
void InitialiserAdresseIP();
