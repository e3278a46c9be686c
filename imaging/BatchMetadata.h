#pragma once
// What the batch stamps into every output: the EXIF template (".xiff": lines of "name","value")
// and the "Software" attribute with the program's title.
#include <QString>

class ImageBox;

namespace batchmetadata {

// The program's title, written as "Software".
QString fncSoftwareName();

// Sets each pair of the template on the box (dates given as "m/d/yyyy h:mm:ss AM/PM" become EXIF
// date text), then "Software". False when the template cannot be read; pairs the box refuses
// are left out.
bool subApplyExifTemplate(const QString& templatePath, ImageBox& box);

} // namespace batchmetadata
