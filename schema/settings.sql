-- The code tables, companies, departments, staff, regions, places and operators.
-- module: settings
-- version: 1

create table sys_jldw (
    row_id ID,
    jlbh TEXT,
    jldw TEXT,
    beizhu TEXT
);

create table sys_bzsz (
    row_id ID,
    bzbh TEXT,
    bizh TEXT,
    bzcode TEXT,
    hl NUMBER
);

create table sys_fkfs (
    row_id ID,
    fkbh TEXT,
    fkfs TEXT,
    beizhu TEXT
);

create table sys_zffs (
    row_id ID,
    fkbh TEXT,
    zffs TEXT,
    beizhu TEXT
);

create table sys_gksz (
    row_id ID,
    gkbh TEXT,
    gkmc TEXT,
    gkmc_en TEXT,
    gkxz TEXT,
    beizhu TEXT
);

create table sys_gsmc (
    row_id ID,
    gsbh TEXT,
    gsmc TEXT,
    e_gsmc TEXT,
    gsdz TEXT,
    e_gsdz TEXT,
    gs_phone TEXT,
    gs_fax TEXT,
    fpzt TEXT,
    bgbm TEXT,
    edi_code TEXT,
    mchzch TEXT,
    sjzch TEXT,
    swdjh TEXT,
    bank_name TEXT,
    gs_email TEXT,
    bank_dz TEXT,
    bank_en TEXT,
    bank_de TEXT,
    swift_code TEXT,
    bank_code TEXT,
    bank_fax TEXT,
    bank_phone TEXT,
    gsxz TEXT,
    logo TEXT
);

create table sys_cwgs (
    row_id ID,
    gsbh TEXT,
    gsmc TEXT,
    ywmc TEXT,
    dizhi TEXT,
    beizhu TEXT,
    phone TEXT,
    fax TEXT,
    dzyx TEXT,
    lxr TEXT,
    yzbm TEXT,
    dbgh TEXT,
    logo TEXT
);

create table sys_tcgs (
    row_id ID,
    gsbh TEXT,
    gsmc TEXT,
    ywmc TEXT,
    dizhi TEXT,
    beizhu TEXT,
    phone TEXT,
    fax TEXT,
    dzyx TEXT,
    lxr TEXT,
    yzbm TEXT,
    dbgh TEXT,
    logo TEXT
);

create table sys_bmsz (
    row_id ID,
    bmbh TEXT,
    bmmc TEXT,
    sjbm TEXT
);

create table sys_gzry (
    row_id ID,
    bmmc TEXT,
    name TEXT,
    zhwu TEXT,
    zgbh TEXT,
    bmbh TEXT
);

create table sys_qysz (
    row_id ID,
    sheng TEXT,
    shi TEXT,
    zheng TEXT
);

create table sys_ssdz (
    row_id ID,
    dzbh TEXT,
    sslb TEXT,
    ssdz TEXT
);

create table qv_pass (
    row_id ID,
    name TEXT,
    pass TEXT,
    t1 BOOL,
    t2 BOOL,
    t3 BOOL,
    t4 BOOL,
    t5 BOOL,
    t6 BOOL,
    t7 BOOL,
    t8 BOOL,
    t9 BOOL,
    t10 BOOL,
    t11 BOOL,
    t12 BOOL,
    t13 BOOL,
    t14 BOOL,
    t15 BOOL,
    t16 BOOL,
    t17 BOOL,
    t18 BOOL,
    t19 BOOL,
    t20 BOOL,
    t21 BOOL,
    t22 BOOL,
    t23 BOOL,
    t24 BOOL,
    t25 BOOL,
    t26 BOOL,
    t27 BOOL,
    t28 BOOL
);

-- What an upgrade could not place, in plain words, kept for the operator to read and print: lines
-- whose document is gone, a bill's booking note given up, codes that differ only in case or blanks,
-- dates that may have been written shifted. Each is shown once at the start after it is noted
-- (shown), and stays here. noted is the wall-clock time it was noted. finding names what a note is
-- about where a later start may find it again with other figures (the lines of one number, the
-- dates of one column): that note is brought up to date and shown again, not noted a second time.
create table corvane_upgrade_notes (
    row_id ID,
    noted TEXT,
    form_caption TEXT,
    document TEXT,
    detail TEXT,
    shown INT,
    finding TEXT
);
-- A finding is noted once: whether it is noted already is one look-up by window and document.
create index corvane_upgrade_notes_document on corvane_upgrade_notes (form_caption, document);
create index corvane_upgrade_notes_finding on corvane_upgrade_notes (finding);

-- The findings a start looks for once per database, whichever releases the database came through
-- (the dates that may have been written shifted, the bills that gave their booking note up): a row
-- each once it has been looked for. checked is the wall-clock time it was.
create table corvane_upgrade_checks (
    row_id ID,
    finding TEXT not null,
    checked TEXT
);
create unique index corvane_upgrade_checks_finding on corvane_upgrade_checks (finding);
-- A new database holds nothing an earlier release wrote: each of those findings (by the names
-- schema/upgradenotes.cpp gives them) is looked for already.
insert into corvane_upgrade_checks (finding) values ('shifted dates');
insert into corvane_upgrade_checks (finding) values ('bills that gave up their booking note');

-- On the server, the tables whose dates are looked at again at every start, because a workstation
-- of the release before the last may still write to them: it saved a date shifted by the difference
-- between its zone and the server's. checked_key is the greatest row_id looked at so far. A table is
-- watched once such a workstation has been seen (its start wrote its module's version back, or its
-- shifted dates were found), and until the operator says that every workstation runs this release
-- (UpgradeNotes::stopWatchingDates); a start of one later puts it back.
create table corvane_date_watch (
    row_id ID,
    table_name TEXT not null,
    checked_key NUMBER
);
create unique index corvane_date_watch_table on corvane_date_watch (table_name);

-- Stored documents saved under another number than they were stored under, so that a window still
-- holding the old number (a colleague's letter of credit naming a renumbered contract) can say what
-- became of it. document_table is the header table; renumbered the wall-clock time of the save.
create table corvane_renumbered (
    row_id ID,
    document_table TEXT not null,
    old_number TEXT not null,
    new_number TEXT not null,
    renumbered TEXT
);
create index corvane_renumbered_old on corvane_renumbered (document_table, old_number);
