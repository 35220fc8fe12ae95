// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: writes a C++ source holding an image's pixels, so that the program draws its icon
// without decoding a file, which would make Qt look through every image format plugin at start.
// Usage: icon_pixels IMAGE OUTPUT.cpp
#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IMAGE OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    QByteArray source = "// Generated from " + QByteArray(argv[1])
        + " by icon_pixels.\n#include \"ui/programicon.h\"\n\n"
          "namespace kerbelin {\nconst int IconPixelsWidth = "
        + QByteArray::number(image.width()) + ";\nconst int IconPixelsHeight = " + QByteArray::number(image.height())
        + ";\nconst unsigned int IconPixels[] = {";
    for (int y = 0; y < image.height(); ++y) {
        source += "\n   ";
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            source += " 0x" + QByteArray::number(line[x], 16).rightJustified(8, '0') + ',';
    }
    source += "\n};\n} // namespace kerbelin\n";
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(source) != source.size()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
