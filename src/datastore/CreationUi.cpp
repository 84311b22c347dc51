#include "datastore/CreationUi.h"

#include <cstdio>

namespace datastore {

namespace {

// Until the dialog service is wired in: every text goes to standard error as "caption | text", the
// question is answered with Cancel (the safe answer: nothing is deleted without a real OK).
class StderrCreationUi final : public CreationUi {
public:
    void status(const QString& text) override { write(QString(), text); }
    void information(const QString& text, const QString& caption) override { write(caption, text); }
    bool askOkCancel(const QString& text, const QString& caption) override {
        write(caption, text);
        return false;
    }
    void errorBox(const engine::EngineError& error, const QString& procedure, int line) override {
        write("Fehler", QString("Fehler Nr.: %1\nZeile Nr.: %2\nin Programm: %3\n\nDetail: %4\n\n%5")
                            .arg(error.number)
                            .arg(line)
                            .arg(procedure, error.detail, error.message));
    }

private:
    static void write(const QString& caption, const QString& text) {
        std::fprintf(stderr, "%s | %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
    }
};

CreationUi* installed = nullptr;

} // namespace

CreationUi& CreationUi::instance() {
    static StderrCreationUi own;
    return installed ? *installed : own;
}

CreationUi* CreationUi::setInstance(CreationUi* ui) {
    CreationUi* before = installed;
    installed = ui;
    return before;
}

} // namespace datastore
