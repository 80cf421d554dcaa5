-- The master data: domestic suppliers and foreign customers.
-- module: masterdata
-- version: 1

-- Domestic suppliers. The operator types the code gfbh; the unique index refuses a second
-- supplier with the same code whichever way it is written.
create table yy_gyszl (
    row_id ID,
    gfbh TEXT,
    zwmc TEXT,
    ywmc TEXT,
    zwdz TEXT,
    ywdz TEXT,
    sheng TEXT,
    frdb TEXT,
    khh TEXT,
    xydj TEXT,
    yhzh TEXT,
    lxr TEXT,
    tysh TEXT,
    phone TEXT,
    fax TEXT,
    dzyx TEXT,
    wz TEXT,
    yzbm TEXT,
    jyfw TEXT,
    bizh TEXT,
    hl NUMBER,
    bzcode TEXT,
    fkfs TEXT,
    zffs TEXT,
    djrq DATETIME,
    djy TEXT,
    shi TEXT,
    zheng TEXT
);

create unique index yy_gyszl_gfbh on yy_gyszl (gfbh);

-- Foreign customers. Mind the names: khmc and zwdz hold the English name and address (the ones
-- documents for foreign parties print), ywmc and ywdz the Chinese ones.
create table yy_gwkh_zl (
    row_id ID,
    khbh TEXT,
    khmc TEXT,
    ywmc TEXT,
    zwdz TEXT,
    ywdz TEXT,
    gb TEXT,
    frdb TEXT,
    khh TEXT,
    xydj TEXT,
    yhzh TEXT,
    lxr TEXT,
    tysh TEXT,
    phone TEXT,
    fax TEXT,
    dzyx TEXT,
    wz TEXT,
    yzbm TEXT,
    jyfw TEXT,
    bizh TEXT,
    hl NUMBER,
    bzcode TEXT,
    fkfs TEXT,
    zffs TEXT,
    djrq DATETIME,
    djy TEXT,
    shi TEXT
);

create unique index yy_gwkh_zl_khbh on yy_gwkh_zl (khbh);
