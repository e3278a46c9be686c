#include "JpegFixtures.h"

namespace testsupport {

namespace {

QByteArray segment(char marker, const QByteArray& payload) {
    const int length = int(payload.size()) + 2;
    QByteArray bytes;
    bytes.append(char(0xFF));
    bytes.append(marker);
    bytes.append(char(length >> 8));
    bytes.append(char(length & 0xFF));
    bytes.append(payload);
    return bytes;
}

} // namespace

QByteArray withJpegExtras(const QByteArray& jpeg, const JpegExtras& extras) {
    QByteArray head;
    if (!extras.xmpPacket.isEmpty())
        head +=
            segment(char(0xE1), QByteArray("http://ns.adobe.com/xap/1.0/", 29) + extras.xmpPacket);
    if (!extras.iccProfile.isEmpty())
        head += segment(char(0xE2), QByteArray("ICC_PROFILE", 12) + QByteArray("\x01\x01", 2) +
                                        extras.iccProfile);
    for (const QByteArray& comment : extras.comments)
        head += segment(char(0xFE), comment);
    QByteArray out = jpeg;
    out.insert(2, head);
    return out;
}

QByteArray keywordsXmpPacket(bool ratingTwice) {
    QByteArray packet = QByteArrayLiteral(
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
        "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "   <xmp:Rating>5</xmp:Rating>\n"
        "   <dc:subject><rdf:Bag><rdf:li>beach</rdf:li><rdf:li>sunset</rdf:li>"
        "<rdf:li>family</rdf:li><rdf:li>holiday</rdf:li><rdf:li>sea</rdf:li></rdf:Bag>"
        "</dc:subject>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>");
    if (ratingTwice)
        packet.replace("<xmp:Rating>5</xmp:Rating>",
                       "<xmp:Rating>5</xmp:Rating>\n   <xmp:Rating>5</xmp:Rating>");
    return packet;
}

} // namespace testsupport
