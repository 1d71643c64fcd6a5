-- Готовый реестр листков нетрудоспособности Quendral: SQLite.
-- Создает таблицу реестра и три таблицы списков (врачи, должности, предприятия).
-- Существующие таблицы не изменяются: если таблица с таким именем уже есть,
-- команда ее создания завершится ошибкой. Выполнить вручную:
--   sqlite3 register.sqlite < sqlite.sql
-- Шаблоны запросов и список соответствий к этим таблицам: templates.sql.

CREATE TABLE quendral_register (
    list_number                  VARCHAR(12),
    giving_date                  DATE,
    patient_surname              VARCHAR(255),
    patient_name                 VARCHAR(255),
    patient_patronymic           VARCHAR(255),
    patient_birth_date           DATE,
    patient_sex                  VARCHAR(255),
    history_number               VARCHAR(255),
    list_type                    VARCHAR(255),
    previous_list_number         VARCHAR(12),
    issuing_doctor               VARCHAR(255),
    disability_cause             VARCHAR(255),
    disability_additional_code   VARCHAR(255),
    disability_changed_code      VARCHAR(255),
    workplace_kind               VARCHAR(255),
    workplace_name               VARCHAR(255),
    main_list_number             VARCHAR(12),
    employment_service           VARCHAR(255),
    date1                        DATE,
    date2                        DATE,
    voucher_number               VARCHAR(7),
    sanatorium_ogrn              VARCHAR(15),
    care1_years                  SMALLINT,
    care1_months                 SMALLINT,
    care1_relationship           VARCHAR(255),
    care1_name                   VARCHAR(39),
    care2_years                  SMALLINT,
    care2_months                 SMALLINT,
    care2_relationship           VARCHAR(255),
    care2_name                   VARCHAR(39),
    release1_start               DATE,
    release1_end                 DATE,
    release1_post1               VARCHAR(255),
    release1_doctor1             VARCHAR(255),
    release1_post2               VARCHAR(255),
    release1_doctor2             VARCHAR(255),
    release2_start               DATE,
    release2_end                 DATE,
    release2_post1               VARCHAR(255),
    release2_doctor1             VARCHAR(255),
    release2_post2               VARCHAR(255),
    release2_doctor2             VARCHAR(255),
    release3_start               DATE,
    release3_end                 DATE,
    release3_post1               VARCHAR(255),
    release3_doctor1             VARCHAR(255),
    release3_post2               VARCHAR(255),
    release3_doctor2             VARCHAR(255),
    work_start_date              DATE,
    other_code                   VARCHAR(255),
    other_date                   DATE,
    continuation_list_number     VARCHAR(12),
    early_pregnancy              VARCHAR(255),
    regimen_violation_code       VARCHAR(255),
    regimen_violation_date       DATE,
    hospital_start               DATE,
    hospital_end                 DATE,
    mse_direction_date           DATE,
    mse_registration_date        DATE,
    mse_examination_date         DATE,
    mse_disability_group         VARCHAR(255),
    id                           INTEGER PRIMARY KEY
);

-- Номер ЛН единственный в реестре (пустой номер записывается как NULL).
CREATE UNIQUE INDEX quendral_register_number ON quendral_register (list_number);
-- Порядок списка: сначала новые.
CREATE INDEX quendral_register_order ON quendral_register (giving_date, id);
-- Поиск по фамилии и по номеру истории болезни.
CREATE INDEX quendral_register_surname ON quendral_register (patient_surname);
CREATE INDEX quendral_register_history ON quendral_register (history_number);

CREATE TABLE quendral_doctors (doctor_name VARCHAR(255) NOT NULL PRIMARY KEY);
CREATE TABLE quendral_posts (post_name VARCHAR(255) NOT NULL PRIMARY KEY);
CREATE TABLE quendral_employers (employer_name VARCHAR(255) NOT NULL PRIMARY KEY);
