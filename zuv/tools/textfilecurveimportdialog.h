#pragma once

#include <QDialog>

#include <memory>

namespace Zuv {
namespace Sui {

namespace Ui {
class TextFileCurveImportDialog;
} // namespace Ui

class TextFileCurveImporter;

/*!
 * Lets the user tune how a text table is parsed while watching the skipped
 * header, the evaluated rows, the ignored footer, the level of the result
 * and the status. Ok is possible only while the importer is ready; the
 * caller reads the importer's result after an accept.
 */
class TextFileCurveImportDialog : public QDialog
{
    Q_OBJECT

public:
    //! \a importer is borrowed and must outlive the dialog.
    TextFileCurveImportDialog(TextFileCurveImporter *importer, QWidget *parent = nullptr);
    ~TextFileCurveImportDialog() override;

public Q_SLOTS:
    void updateFromImporter();

private:
    std::unique_ptr<Ui::TextFileCurveImportDialog> mUi;
    TextFileCurveImporter *mImporter;
};

} // namespace Sui
} // namespace Zuv
