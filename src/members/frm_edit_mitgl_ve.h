// The member detail forms on the start-permission and membership rows: `frm_edit_mitgl_ve` (one
// membership, confirmed save), `frm_edit_mitgl_dz` (one start permission, direct save) and
// `frm_edit_mitgl_li` (one league entry, direct save). Each opens on its own tables, restricted
// to the member and the key it was given.
#pragma once

#include "forms/mv_edit_detail.h"

class QComboBox;

namespace members {

class frm_edit_mitgl_ve : public forms::mv_edit_detail {
    Q_OBJECT
public:
    // Member number, club number, caption. nullptr when the table cannot be opened.
    static frm_edit_mitgl_ve* create(engine::Database& db, const QString& mkqnr, const QString& venr,
                                     const QString& caption);
    bool dataok() override;
    void newRowDefaults() override;
    engine::Filter rowRestriction() const override;

private:
    explicit frm_edit_mitgl_ve(engine::Database& db);
};

class frm_edit_mitgl_dz : public forms::mv_edit_detail {
    Q_OBJECT
public:
    // Member number, discipline (empty: any of the member's), caption.
    static frm_edit_mitgl_dz* create(engine::Database& db, const QString& mkqnr, const QString& dz,
                                     const QString& caption);
    void newRowDefaults() override;
    engine::Filter rowRestriction() const override;
    // Besides the base's discarding: the member's stored row of the refused club and discipline
    // is shown.
    bool _doppelter_key() override;

private:
    explicit frm_edit_mitgl_dz(engine::Database& db);
    void disciplinePicked();
    QComboBox* cboDz_ = nullptr;
};

class frm_edit_mitgl_li : public forms::mv_edit_detail {
    Q_OBJECT
public:
    // Member number, league discipline, league, caption.
    static frm_edit_mitgl_li* create(engine::Database& db, const QString& mkqnr, int lidz, int li,
                                     const QString& caption);
    void newRowDefaults() override;
    engine::Filter rowRestriction() const override;

private:
    explicit frm_edit_mitgl_li(engine::Database& db);
    void fillDisciplines(const engine::Value& li);
    void leaguePicked();
    QComboBox* cboLi_ = nullptr;
    QComboBox* cboLidz_ = nullptr;
};

} // namespace members
