-- Foreign-exchange verification forms: the batches received from the bureau, the ranges issued to
-- clerks and the used forms returned; and the tax-refund register. A form number is 9 characters:
-- a 3-character prefix and a 6-digit serial. The four counts of a batch are kept by the recount
-- statements of the verification window alone.
-- module: verification
-- version: 5

-- Batches received from the bureau, with their running counts.
create table cy_hxd_wgj_ld (
    row_id ID,
    djrq DATETIME,
    start TEXT,
    endh TEXT,
    gsmc TEXT,
    lqr TEXT,
    gl_fenshu INT default 0,
    yy_fenshu INT default 0,
    sy_fenshu INT default 0,
    hs_fenshu INT default 0
);

create index cy_hxd_wgj_ld_start on cy_hxd_wgj_ld (start);
create index cy_hxd_wgj_ld_endh on cy_hxd_wgj_ld (endh);

-- Ranges of forms issued to clerks.
create table cy_hxd_gshs (
    row_id ID,
    djrq DATETIME,
    hxdh_st TEXT,
    hxdh_en TEXT,
    gsmc TEXT,
    hxy TEXT,
    htbh TEXT,
    ly_fenshu INT,
    hxdh TEXT,
    bgdh TEXT,
    fpbh TEXT
);

create index cy_hxd_gshs_hxdh_st on cy_hxd_gshs (hxdh_st);
create index cy_hxd_gshs_hxdh_en on cy_hxd_gshs (hxdh_en);
create index cy_hxd_gshs_djrq on cy_hxd_gshs (djrq);
create index cy_hxd_gshs_ranges on cy_hxd_gshs (hxdh_st, hxdh_en, djrq);

-- Used forms returned, one row per form and per export invoice. fpbh is never NULL: the invoice
-- list offers the invoices that no return names with NOT IN, which a NULL would empty.
create table cy_hxd_gsly (
    row_id ID,
    hxdh TEXT,
    djrq DATETIME,
    fpbh TEXT not null default '',
    htbh TEXT,
    bizh TEXT,
    hxje MONEY,
    zyqx TEXT,
    gsmc TEXT,
    ldy TEXT,
    bgdh TEXT,
    cpmc TEXT,
    jianshu INT,
    b_zdw TEXT,
    myfs TEXT,
    shfs TEXT,
    shje MONEY,
    tpke MONEY,
    dklz MONEY,
    jglz MONEY,
    ybf MONEY,
    qtfy MONEY,
    yjhk MONEY,
    chae MONEY
);

create unique index cy_hxd_gsly_hxdh on cy_hxd_gsly (hxdh) where hxdh <> '';
-- The same key without regard to case and surrounding blanks: "S001 " and "s001" are "S001".
create unique index cy_hxd_gsly_hxdh_ci on cy_hxd_gsly (lower(trim(hxdh))) where trim(hxdh) <> '';
create unique index cy_hxd_gsly_fpbh on cy_hxd_gsly (fpbh) where fpbh <> '';
-- The same key without regard to case and surrounding blanks: "S001 " and "s001" are "S001".
create unique index cy_hxd_gsly_fpbh_ci on cy_hxd_gsly (lower(trim(fpbh))) where trim(fpbh) <> '';
-- The queries and reports of a period.
create index cy_hxd_gsly_djrq on cy_hxd_gsly (djrq, htbh, hxdh);
create index cy_hxd_gsly_hxdh_djrq on cy_hxd_gsly (hxdh, djrq);

-- The tax-refund register: one header per export invoice fpbh, holding the supplier's VAT invoice,
-- the tax payment certificate and the tax-refund copy of the verification form. fpbh is never
-- NULL: the invoice chooser offers the sheets that no register names with NOT IN, which a NULL
-- would empty. A register saved without an invoice keeps the empty text; any other number belongs
-- to one register only. djid is the register's own key, made when it is added: its lines hang on it.
create table yy_ssdj_h (
    row_id ID,
    djid TEXT,
    fpbh TEXT not null default '',
    djrq DATETIME,
    fprq DATETIME,
    htbh TEXT,
    hl NUMBER,
    hsbm TEXT,
    zzsfph TEXT,
    zzs_kprq DATETIME,
    djbh TEXT,
    gsmc TEXT,
    gs_swdjh TEXT,
    gs_dz TEXT,
    gs_phone TEXT,
    gs_khh TEXT,
    gs_yhzh TEXT,
    zzs_mmb TEXT,
    jshj_dx TEXT,
    jshj_xx MONEY,
    csmc TEXT,
    cs_swdjh TEXT,
    cs_dz TEXT,
    cs_phone TEXT,
    cs_khh TEXT,
    cs_yhzh TEXT,
    zzs_beizhu TEXT,
    skr TEXT,
    fhr TEXT,
    kpr TEXT,
    sj_jksh TEXT,
    sj_zclx TEXT,
    sj_tfrq DATETIME,
    sj_zsjg TEXT,
    sj_ysbm TEXT,
    sj_ysmc TEXT,
    sj_ysjc TEXT,
    gs_babm TEXT,
    sj_skgk TEXT,
    sj_qsrq DATETIME,
    sj_jzrq DATETIME,
    sj_xjrq DATETIME,
    sj_sjjedx TEXT,
    sj_sjjexx MONEY,
    sj_beizhu TEXT,
    hxdh TEXT,
    gs_wgdm TEXT,
    spmc TEXT,
    jianshu NUMBER,
    bzlx TEXT,
    bizh TEXT,
    hx_zjje MONEY,
    bgdbh TEXT,
    wgjpz TEXT,
    hx_qsrq DATETIME
);

create unique index yy_ssdj_h_fpbh on yy_ssdj_h (fpbh) where fpbh <> '';
-- The same key without regard to case and surrounding blanks: "S001 " and "s001" are "S001".
create unique index yy_ssdj_h_fpbh_ci on yy_ssdj_h (lower(trim(fpbh))) where trim(fpbh) <> '';
create index yy_ssdj_h_hxdh on yy_ssdj_h (hxdh);

-- The register's goods lines in base currency; a line belongs to the register with its djid (fpbh
-- is the invoice it was imported from), and xh is the number of the sheet line it came from (two
-- lines may share one).
create table yy_ssdj_b (
    row_id ID,
    djid TEXT,
    fpbh TEXT,
    xh INT,
    htbh TEXT,
    djbh TEXT,
    cpmc TEXT,
    gg TEXT,
    yanse TEXT,
    dw TEXT,
    b_zdw TEXT,
    sl NUMBER,
    jianshu NUMBER,
    dj NUMBER,
    je MONEY,
    zzs NUMBER,
    zsl NUMBER,
    suie MONEY,
    sjje MONEY,
    sjze MONEY,
    zzsfph TEXT,
    sj_jksh TEXT
);

create index yy_ssdj_b_fpbh on yy_ssdj_b (fpbh);
create unique index yy_ssdj_h_djid on yy_ssdj_h (djid);
create index yy_ssdj_b_djid on yy_ssdj_b (djid);
-- The orders the tax statistics and the verification query list their rows in.
create index yy_ssdj_b_htbh on yy_ssdj_b (htbh);
create index yy_ssdj_h_fpbh_djrq on yy_ssdj_h (fpbh, djrq);

-- Registers stored when lines hung on the invoice number get a key of their own, and their lines
-- follow it where the number names one register only. Lines under an empty or a shared number stay
-- as they are (with no key they show in no register) rather than be given to the wrong one.
-- upgrade: 4
update yy_ssdj_h set djid = 'R' || cast(row_id as varchar(20)) where djid is null;
update yy_ssdj_b set djid = (select h.djid from yy_ssdj_h h where h.fpbh = yy_ssdj_b.fpbh)
where djid is null and fpbh is not null and (select count(*) from yy_ssdj_h h where h.fpbh = yy_ssdj_b.fpbh) = 1;
-- end upgrade

-- An older program writes registers and lines without the key: the database gives a new register
-- its key, and a new line the key of the one register its invoice number names, so that what an
-- older workstation saves shows whole here. (A line whose number names no register or several
-- keeps no key and is listed at the next start.)
-- only: sqlite
create trigger yy_ssdj_h_djid after insert on yy_ssdj_h for each row when new.djid is null
begin
update yy_ssdj_h set djid = 'R' || new.row_id where row_id = new.row_id;
end;
create trigger yy_ssdj_b_djid after insert on yy_ssdj_b for each row when new.djid is null
begin
update yy_ssdj_b set djid = (select h.djid from yy_ssdj_h h where h.fpbh = new.fpbh)
where row_id = new.row_id and (select count(*) from yy_ssdj_h h where h.fpbh = new.fpbh) = 1;
end;
-- end only
-- only: postgres
create or replace function yy_ssdj_h_djid() returns trigger as $$
begin
    new.djid := 'R' || new.row_id;
    return new;
end;
$$ language plpgsql;
create trigger yy_ssdj_h_djid before insert on yy_ssdj_h for each row when (new.djid is null)
execute function yy_ssdj_h_djid();
create or replace function yy_ssdj_b_djid() returns trigger as $$
begin
    if (select count(*) from yy_ssdj_h h where h.fpbh = new.fpbh) = 1 then
        new.djid := (select h.djid from yy_ssdj_h h where h.fpbh = new.fpbh);
    end if;
    return new;
end;
$$ language plpgsql;
create trigger yy_ssdj_b_djid before insert on yy_ssdj_b for each row when (new.djid is null)
execute function yy_ssdj_b_djid();
-- end only

-- One row per register line that has a header, for the tax statistics and the verification query.
-- The line's key comes along, so that a long list is read page by page in its order and the key's.
create view yy_sstjb_rpt as
select b.row_id,
       b.htbh,
       h.fpbh,
       h.djrq,
       h.fprq,
       h.gsmc,
       h.csmc,
       h.bgdbh,
       h.hxdh,
       b.cpmc,
       b.gg,
       b.yanse,
       b.dw,
       b.sl,
       b.je,
       b.suie,
       b.sjje
from yy_ssdj_b b
inner join yy_ssdj_h h on h.djid = b.djid;
