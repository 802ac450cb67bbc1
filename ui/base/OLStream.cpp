#include "ui/base/OLStream.h"

#include "runtime/Serialisation.h"

bool TOLStream::EcrireBloc(Stream& flux, const void* tampon, int32_t taille)
{
    if (taille < 0)
        return false;
    TBinaryFormatterWithSize formatter(&flux, false);
    formatter.ModeStrict = false;
    return formatter.EcrireBuffer(tampon, taille) == taille;
}

bool TOLStream::LireBloc(Stream& flux, void* tampon, int32_t taille)
{
    if (taille < 0)
        return false;
    TBinaryFormatterWithSize formatter(&flux, false);
    formatter.ModeStrict = false;
    // The formatter answers the stored length when it differs from the
    // asked one, and the count read when the data fell short.
    return formatter.LireBuffer(tampon, taille) == taille && !formatter.GetLectureIncomplete();
}
