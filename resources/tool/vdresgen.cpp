// Build tool of the resource package: turns the text sources into what the loader reads.
//   vdresgen strings OUT IN...          string tables (id<TAB>text) -> one QDataStream table
//   vdresgen image OUT.png IN.svg       picture; what the SVG leaves transparent becomes magenta
//   vdresgen icon OUT.png SIZE IN.svg   icon at SIZE x SIZE, transparency kept
//   vdresgen bitmap OUT.bmp IN.svg      opaque picture for the program folder, on white
//   vdresgen movie OUT.gif IN.svg       frame strip (root attributes data-frames, data-delay) -> GIF
//   vdresgen qrc OUT.qrc ALIAS=FILE...  the package's resource collection
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <QXmlStreamReader>

#include <cstdio>
#include <vector>

namespace {

// The 1 is meant as the exit status: commands return it and main passes it on unchanged.
int fail(const QString& what) {
    std::fprintf(stderr, "vdresgen: %s\n", qPrintable(what));
    return 1;
}

// Both characters of an escape are consumed together, so two backslashes before an n give one
// backslash and a plain n, not a line break. An unknown escape yields its second character, and a
// lone backslash at the end stays.
QString unescape(QStringView text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        if (next == u'n') out += u'\n';
        else if (next == u't') out += u'\t';
        else out += next;
    }
    return out;
}

int strings(const QString& out, const QStringList& inputs) {
    // One table serves all inputs, so an id repeated in a different file is refused just like one
    // repeated in the same file.
    QHash<quint32, QString> table;
    for (const QString& input : inputs) {
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return fail("cannot read " + input);
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        for (int line = 1; !in.atEnd(); ++line) {
            const QString text = in.readLine();
            if (text.isEmpty() || text.startsWith(u'#')) continue;
            const qsizetype tab = text.indexOf(u'\t');
            bool ok = false;
            // A missing tab gives -1 and an empty id gives 0; both leave ok false and end in the
            // error below.
            const quint32 id = tab > 0 ? text.left(tab).toUInt(&ok) : 0;
            const QString where = QStringLiteral("%1:%2").arg(input).arg(line);
            if (!ok) return fail(where + ": expected id<TAB>text");
            if (table.contains(id)) return fail(where + ": string " + QString::number(id) + " twice");
            // Only the first tab separates, so later tabs remain part of the text.
            table.insert(id, unescape(QStringView(text).mid(tab + 1)));
        }
    }
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly)) return fail("cannot write " + out);
    QDataStream stream(&file);
    // The stream version is pinned so the table's encoding does not follow the Qt that builds the
    // tool. A reader has to set the same version.
    stream.setVersion(QDataStream::Qt_6_0);
    stream << table;
    return stream.status() == QDataStream::Ok ? 0 : fail("cannot write " + out);
}

// A null image means the SVG could not be loaded, and callers have to test for it. A size with a
// zero side counts as none given, and the SVG's default size is used.
QImage render(const QString& svg, QSize size = {}) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    if (size.isEmpty()) size = renderer.defaultSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// Pictures drawn transparent are cut by magenta: a pixel less than half covered becomes the mask
// colour, every other pixel opaque, so no blended edge ever comes close to magenta.
QImage cutByMagenta(const QImage& rendered) {
    // Format_ARGB32 is not premultiplied, so forcing alpha to 255 keeps a pixel's true colour. On
    // the premultiplied format that render gives, half-covered edges would turn dark.
    QImage image = rendered.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qAlpha(row[x]) < 128 ? qRgb(255, 0, 255) : (row[x] | 0xFF000000u);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// GIF89a with a fixed 6x6x6 colour cube and index 216 as the transparent colour. The LZW stream
// stays at 9-bit codes by clearing the table before it grows, which every reader accepts.
class GifWriter {
public:
    explicit GifWriter(QSize size, int frames) : size_(size) {
        out_.append("GIF89a");
        word(size.width());
        word(size.height());
        // 0xF7 sets the global table flag, and its low three bits, 7, give the table size as 2 to
        // the power 8.
        out_.append(char(0xF7));  // global table of 256 entries
        out_.append(char(0));
        out_.append(char(0));
        for (int i = 0; i < 256; ++i) {
            // The index is read as three base-6 digits, each times 51. Index 100 is 2, 4, 4 and
            // gives 102, 204, 204. Entries from 216 on are black fillers. index() has to use the
            // same digit order.
            const int r = i < 216 ? i / 36 * 51 : 0, g = i < 216 ? i / 6 % 6 * 51 : 0, b = i < 216 ? i % 6 * 51 : 0;
            out_.append(char(r)).append(char(g)).append(char(b));
        }
        // The length is passed because the literal contains NUL bytes: 3 of header, 11 of name and
        // 5 of loop data make 19.
        if (frames > 1) out_.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop forever
    }

    // Appends one frame as a graphic control block, an image descriptor and LZW data. The image
    // must have the size given to the constructor, as the descriptor states that size while the
    // pixels come from the image.
    void frame(const QImage& image, int delayMs) {
        out_.append("\x21\xF9\x04", 3);
        out_.append(char(0x09));  // restore to background, transparent index present
        // GIF counts delays in hundredths of a second, so 105 ms is written as 10.
        word(delayMs / 10);
        out_.append(char(216)).append(char(0));
        out_.append(char(0x2C));
        word(0), word(0), word(size_.width()), word(size_.height());
        out_.append(char(0));
        // A minimum code size of 8 makes 256 the clear code and 257 the end code, and starts the
        // stream at 9 bits per code.
        out_.append(char(8));
        std::vector<int> codes;
        codes.push_back(256);
        int sinceClear = 0;
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x) {
                // A decoder adds one entry for each code after the first, starting at 258. After
                // 250 codes it has reached 506, still below 512, where codes would widen to 10
                // bits.
                if (sinceClear == 250) codes.push_back(256), sinceClear = 0;
                codes.push_back(index(argb.pixel(x, y)));
                ++sinceClear;
            }
        codes.push_back(257);
        QByteArray packed;
        quint32 bits = 0;
        int count = 0;
        for (int code : codes) {
            // Codes are packed from the lowest bit up. At most 7 bits are left over between codes,
            // so 16 are in use at once. Code 256 at the start emits a zero byte and leaves a
            // single 1 bit waiting.
            bits |= quint32(code) << count;
            for (count += 9; count >= 8; count -= 8, bits >>= 8) packed.append(char(bits & 0xFF));
        }
        if (count > 0) packed.append(char(bits & 0xFF));
        // GIF data travels in blocks of at most 255 bytes, each led by its length; the zero byte
        // after the loop ends the chain.
        for (qsizetype at = 0; at < packed.size(); at += 255) {
            const qsizetype n = qMin<qsizetype>(255, packed.size() - at);
            out_.append(char(n)).append(packed.mid(at, n));
        }
        out_.append(char(0));
    }

    QByteArray finish() { return out_ + char(0x3B); }

private:
    static int index(QRgb pixel) {
        if (qAlpha(pixel) < 128) return 216;
        // Rounds to the nearest of six levels: 25 gives 0, 26 gives 1, 230 and above give 5. The
        // largest result is 215, so an opaque pixel can't take the transparent index.
        auto level = [](int c) { return (c + 25) / 51; };
        return level(qRed(pixel)) * 36 + level(qGreen(pixel)) * 6 + level(qBlue(pixel));
    }
    void word(int value) { out_.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF)); }

    QSize size_;
    QByteArray out_;
};

int movie(const QString& out, const QString& svg) {
    QFile source(svg);
    if (!source.open(QIODevice::ReadOnly)) return fail("cannot read " + svg);
    QXmlStreamReader xml(&source);
    int frames = 0, delay = 0;
    // Only the root element is looked at. A missing or non-numeric attribute reads as 0, which the
    // check below refuses.
    while (xml.readNextStartElement()) {
        frames = xml.attributes().value("data-frames").toInt();
        delay = xml.attributes().value("data-delay").toInt();
        break;
    }
    const QImage strip = render(svg);
    // A delay under 10 ms would be written as 0 hundredths, and a width that doesn't divide evenly
    // would lose columns at the right edge.
    if (strip.isNull() || frames < 1 || delay < 10 || strip.width() % frames != 0)
        return fail(svg + ": needs a strip with data-frames and data-delay (ms, 10 or more)");
    const QSize size(strip.width() / frames, strip.height());
    GifWriter gif(size, frames);
    // Frames lie side by side from the left: in a strip 320 wide with 4 frames, frame 2 starts at
    // x = 160.
    for (int i = 0; i < frames; ++i) gif.frame(strip.copy(QRect(QPoint(i * size.width(), 0), size)), delay);
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(gif.finish()) < 0) return fail("cannot write " + out);
    return 0;
}

int qrc(const QString& out, const QStringList& entries) {
    QString text = "<!DOCTYPE RCC><RCC version=\"1.0\"><qresource>\n";
    for (const QString& entry : entries) {
        // The first equals sign splits the entry, so the file path may contain more of them. An
        // empty alias is refused.
        const qsizetype eq = entry.indexOf(u'=');
        if (eq <= 0) return fail("expected ALIAS=FILE: " + entry);
        text += QStringLiteral("<file alias=\"%1\">%2</file>\n")
                    .arg(entry.left(eq).toHtmlEscaped(), entry.mid(eq + 1).toHtmlEscaped());
    }
    text += "</qresource></RCC>\n";
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) return fail("cannot write " + out);
    return 0;
}

// Every picture command but movie ends here, so a null image from render is reported in this one
// place.
int save(const QImage& image, const QString& out, const QString& svg, const char* format = "PNG") {
    if (image.isNull()) return fail("cannot render " + svg);
    return image.save(out, format) ? 0 : fail("cannot write " + out);
}

QImage onWhite(const QImage& rendered) {
    // A null picture is passed through so that save can report the failed render.
    if (rendered.isNull()) return {};
    QImage image(rendered.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, rendered);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen while QGuiApplication is constructed, so this has to come
    // first. It lets the tool run on a build machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // value(0) gives an empty string when there are no arguments, which matches no command and
    // ends in the usage message.
    const QString command = args.value(0);
    if (command == "strings" && args.size() >= 3) return strings(args[1], args.mid(2));
    if (command == "image" && args.size() == 3) return save(cutByMagenta(render(args[2])), args[1], args[2]);
    if (command == "icon" && args.size() == 4) {
        const int size = args[2].toInt();
        return save(render(args[3], QSize(size, size)), args[1], args[3]);
    }
    if (command == "bitmap" && args.size() == 3) return save(onWhite(render(args[2])), args[1], args[2], "BMP");
    if (command == "movie" && args.size() == 3) return movie(args[1], args[2]);
    if (command == "qrc" && args.size() >= 2) return qrc(args[1], args.mid(2));
    return fail("usage: vdresgen strings|image|icon|bitmap|movie|qrc OUT ...");
}
