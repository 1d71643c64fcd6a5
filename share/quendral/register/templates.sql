-- Шаблоны запросов и список соответствий готового реестра ЛН Quendral (таблицы создают
-- sqlite.sql, postgresql.sql, mysql.sql, firebird.sql). Окно "Настройка БД" заполняет их само
-- (кнопка "Создать готовый реестр ЛН"); вручную каждый шаблон вставляется на вкладке "Запросы..." в
-- шаблон с тем же номером, а строки соответствий вводятся на вкладке "Соответствия...".
--
-- Шаблон начинается строкой "-- [N] Название", где N - номер шаблона (0-13) по порядку в окне;
-- строка "-- [N firebird] Название" дает вариант шаблона N для Firebird.
-- После строки "-- [соответствия]" - список соответствий, одна строка на соответствие, поля
-- через "|": параметр | имя поля БД | заголовок поля | значение 1 | значение 2 | символ обрамления.
-- Дата и число с пустым значением записываются как NULL: у их параметра два соответствия, и
-- порядок строк важен (для даты первой идет строка с "'", для числа - с NULL).

-- [0] Чтение списка ЛН
SELECT list_number, giving_date, patient_surname, patient_name, patient_patronymic,
       patient_birth_date, patient_sex, history_number, list_type, previous_list_number,
       issuing_doctor, disability_cause, disability_additional_code, disability_changed_code,
       workplace_kind, workplace_name, main_list_number, employment_service, date1, date2,
       voucher_number, sanatorium_ogrn, care1_years, care1_months, care1_relationship,
       care1_name, care2_years, care2_months, care2_relationship, care2_name, release1_start,
       release1_end, release1_post1, release1_doctor1, release1_post2, release1_doctor2,
       release2_start, release2_end, release2_post1, release2_doctor1, release2_post2,
       release2_doctor2, release3_start, release3_end, release3_post1, release3_doctor1,
       release3_post2, release3_doctor2, work_start_date, other_code, other_date,
       continuation_list_number, early_pregnancy, regimen_violation_code,
       regimen_violation_date, hospital_start, hospital_end, mse_direction_date,
       mse_registration_date, mse_examination_date, mse_disability_group, id
FROM quendral_register
ORDER BY giving_date DESC, id DESC

-- [1] Чтение ЛН из БД
SELECT list_number, giving_date, patient_surname, patient_name, patient_patronymic,
       patient_birth_date, patient_sex, history_number, list_type, previous_list_number,
       issuing_doctor, disability_cause, disability_additional_code, disability_changed_code,
       workplace_kind, workplace_name, main_list_number, employment_service, date1, date2,
       voucher_number, sanatorium_ogrn, care1_years, care1_months, care1_relationship,
       care1_name, care2_years, care2_months, care2_relationship, care2_name, release1_start,
       release1_end, release1_post1, release1_doctor1, release1_post2, release1_doctor2,
       release2_start, release2_end, release2_post1, release2_doctor1, release2_post2,
       release2_doctor2, release3_start, release3_end, release3_post1, release3_doctor1,
       release3_post2, release3_doctor2, work_start_date, other_code, other_date,
       continuation_list_number, early_pregnancy, regimen_violation_code,
       regimen_violation_date, hospital_start, hospital_end, mse_direction_date,
       mse_registration_date, mse_examination_date, mse_disability_group, id
FROM quendral_register
WHERE list_number = {ЛН_ЭтотНомер}

-- [2] Внесение нового ЛН в БД
INSERT INTO quendral_register (
    list_number, giving_date, patient_surname, patient_name, patient_patronymic,
    patient_birth_date, patient_sex, history_number, list_type, previous_list_number,
    issuing_doctor, disability_cause, disability_additional_code, disability_changed_code,
    workplace_kind, workplace_name, main_list_number, employment_service, date1, date2,
    voucher_number, sanatorium_ogrn, care1_years, care1_months, care1_relationship, care1_name,
    care2_years, care2_months, care2_relationship, care2_name, release1_start, release1_end,
    release1_post1, release1_doctor1, release1_post2, release1_doctor2, release2_start,
    release2_end, release2_post1, release2_doctor1, release2_post2, release2_doctor2,
    release3_start, release3_end, release3_post1, release3_doctor1, release3_post2,
    release3_doctor2, work_start_date, other_code, other_date, continuation_list_number,
    early_pregnancy, regimen_violation_code, regimen_violation_date, hospital_start,
    hospital_end, mse_direction_date, mse_registration_date, mse_examination_date,
    mse_disability_group)
VALUES (
    {ЛН_ЭтотНомер}, {ЛН_ДатаВыдачи}, {Пациент_Фамилия}, {Пациент_Имя}, {Пациент_Отчество},
    {Пациент_ДатаРождения}, {Пациент_Пол}, {История_Номер}, {ЛН_Вид}, {ЛН_НомерПредыдущего},
    {ЛН_ФИОВрача}, {Нетруд_Причина}, {Нетруд_ДопКод}, {Нетруд_КодИзм}, {МестоРаботы_Вид},
    {МестоРаботы_Название}, {ЛН_НомерПоОсновномуМесту}, {СлужбаЗанятости_Учет}, {Дата1},
    {Дата2}, {Путевка_Номер}, {Путевка_ОГРНСанатория}, {ПоУходу1_Лет}, {ПоУходу1_Мес},
    {ПоУходу1_РодствСвязь}, {ПоУходу1_ФИО}, {ПоУходу2_Лет}, {ПоУходу2_Мес},
    {ПоУходу2_РодствСвязь}, {ПоУходу2_ФИО}, {Освобождение1_НачДата}, {Освобождение1_КонДата},
    {Освобождение1_ДолжВрача1}, {Освобождение1_ФИОВрача1}, {Освобождение1_ДолжВрача2},
    {Освобождение1_ФИОВрача2}, {Освобождение2_НачДата}, {Освобождение2_КонДата},
    {Освобождение2_ДолжВрача1}, {Освобождение2_ФИОВрача1}, {Освобождение2_ДолжВрача2},
    {Освобождение2_ФИОВрача2}, {Освобождение3_НачДата}, {Освобождение3_КонДата},
    {Освобождение3_ДолжВрача1}, {Освобождение3_ФИОВрача1}, {Освобождение3_ДолжВрача2},
    {Освобождение3_ФИОВрача2}, {Приступить_Дата}, {Иное_Код}, {Иное_Дата},
    {ЛН_ВыданоПродолжениеНомер}, {Беременность_Учет}, {НарушениеРежима_Код},
    {НарушениеРежима_Дата}, {Стационар_НачДата}, {Стационар_КонДата}, {МСЭ_ДатаНаправления},
    {МСЭ_ДатаРегистрации}, {МСЭ_ДатаОбследования}, {МСЭ_Инвалидность})

-- [3] Обновление ЛН в БД
UPDATE quendral_register SET
    list_number = {ЛН_ЭтотНомер}, giving_date = {ЛН_ДатаВыдачи}, patient_surname = {Пациент_Фамилия},
    patient_name = {Пациент_Имя}, patient_patronymic = {Пациент_Отчество},
    patient_birth_date = {Пациент_ДатаРождения}, patient_sex = {Пациент_Пол},
    history_number = {История_Номер}, list_type = {ЛН_Вид},
    previous_list_number = {ЛН_НомерПредыдущего}, issuing_doctor = {ЛН_ФИОВрача},
    disability_cause = {Нетруд_Причина}, disability_additional_code = {Нетруд_ДопКод},
    disability_changed_code = {Нетруд_КодИзм}, workplace_kind = {МестоРаботы_Вид},
    workplace_name = {МестоРаботы_Название}, main_list_number = {ЛН_НомерПоОсновномуМесту},
    employment_service = {СлужбаЗанятости_Учет}, date1 = {Дата1}, date2 = {Дата2},
    voucher_number = {Путевка_Номер}, sanatorium_ogrn = {Путевка_ОГРНСанатория},
    care1_years = {ПоУходу1_Лет}, care1_months = {ПоУходу1_Мес},
    care1_relationship = {ПоУходу1_РодствСвязь}, care1_name = {ПоУходу1_ФИО},
    care2_years = {ПоУходу2_Лет}, care2_months = {ПоУходу2_Мес},
    care2_relationship = {ПоУходу2_РодствСвязь}, care2_name = {ПоУходу2_ФИО},
    release1_start = {Освобождение1_НачДата}, release1_end = {Освобождение1_КонДата},
    release1_post1 = {Освобождение1_ДолжВрача1}, release1_doctor1 = {Освобождение1_ФИОВрача1},
    release1_post2 = {Освобождение1_ДолжВрача2}, release1_doctor2 = {Освобождение1_ФИОВрача2},
    release2_start = {Освобождение2_НачДата}, release2_end = {Освобождение2_КонДата},
    release2_post1 = {Освобождение2_ДолжВрача1}, release2_doctor1 = {Освобождение2_ФИОВрача1},
    release2_post2 = {Освобождение2_ДолжВрача2}, release2_doctor2 = {Освобождение2_ФИОВрача2},
    release3_start = {Освобождение3_НачДата}, release3_end = {Освобождение3_КонДата},
    release3_post1 = {Освобождение3_ДолжВрача1}, release3_doctor1 = {Освобождение3_ФИОВрача1},
    release3_post2 = {Освобождение3_ДолжВрача2}, release3_doctor2 = {Освобождение3_ФИОВрача2},
    work_start_date = {Приступить_Дата}, other_code = {Иное_Код}, other_date = {Иное_Дата},
    continuation_list_number = {ЛН_ВыданоПродолжениеНомер},
    early_pregnancy = {Беременность_Учет}, regimen_violation_code = {НарушениеРежима_Код},
    regimen_violation_date = {НарушениеРежима_Дата}, hospital_start = {Стационар_НачДата},
    hospital_end = {Стационар_КонДата}, mse_direction_date = {МСЭ_ДатаНаправления},
    mse_registration_date = {МСЭ_ДатаРегистрации},
    mse_examination_date = {МСЭ_ДатаОбследования}, mse_disability_group = {МСЭ_Инвалидность}
WHERE id = {Загружено_id} OR ({Загружено_id} IS NULL AND list_number = {ЛН_ЭтотНомер})

-- [4] Удаление ЛН из БД
DELETE FROM quendral_register
WHERE id = {Загружено_id} OR ({Загружено_id} IS NULL AND list_number = {ЛН_ЭтотНомер})

-- Врач добавляется в список из любого поля врача на бланке. Удаляется тот, что выбран в
-- открытом списке, если на бланке нет других врачей (иначе не удаляется ничего).
-- [5] Чтение списка врачей
SELECT doctor_name FROM quendral_doctors ORDER BY doctor_name

-- [6] Внесение нового врача
INSERT INTO quendral_doctors (doctor_name)
SELECT n FROM (SELECT {ЛН_ФИОВрача} AS n
      UNION SELECT {Освобождение1_ФИОВрача1} AS n
      UNION SELECT {Освобождение1_ФИОВрача2} AS n
      UNION SELECT {Освобождение2_ФИОВрача1} AS n
      UNION SELECT {Освобождение2_ФИОВрача2} AS n
      UNION SELECT {Освобождение3_ФИОВрача1} AS n
      UNION SELECT {Освобождение3_ФИОВрача2} AS n) AS t
WHERE n <> '' AND n NOT IN (SELECT doctor_name FROM quendral_doctors)

-- [7] Удаление врача
DELETE FROM quendral_doctors
WHERE doctor_name IN (SELECT n FROM (SELECT {ЛН_ФИОВрача} AS n
      UNION SELECT {Освобождение1_ФИОВрача1} AS n
      UNION SELECT {Освобождение1_ФИОВрача2} AS n
      UNION SELECT {Освобождение2_ФИОВрача1} AS n
      UNION SELECT {Освобождение2_ФИОВрача2} AS n
      UNION SELECT {Освобождение3_ФИОВрача1} AS n
      UNION SELECT {Освобождение3_ФИОВрача2} AS n) AS t WHERE n <> '')
  AND (SELECT COUNT(*) FROM (SELECT {ЛН_ФИОВрача} AS n
      UNION SELECT {Освобождение1_ФИОВрача1} AS n
      UNION SELECT {Освобождение1_ФИОВрача2} AS n
      UNION SELECT {Освобождение2_ФИОВрача1} AS n
      UNION SELECT {Освобождение2_ФИОВрача2} AS n
      UNION SELECT {Освобождение3_ФИОВрача1} AS n
      UNION SELECT {Освобождение3_ФИОВрача2} AS n) AS t WHERE n <> '') = 1

-- [6 firebird] Внесение нового врача
INSERT INTO quendral_doctors (doctor_name)
SELECT n FROM (SELECT CAST({ЛН_ФИОВрача} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение1_ФИОВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение1_ФИОВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение2_ФИОВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение2_ФИОВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение3_ФИОВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение3_ФИОВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE) AS t
WHERE n <> '' AND n NOT IN (SELECT doctor_name FROM quendral_doctors)

-- [7 firebird] Удаление врача
DELETE FROM quendral_doctors
WHERE doctor_name IN (SELECT n FROM (SELECT CAST({ЛН_ФИОВрача} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение1_ФИОВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение1_ФИОВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение2_ФИОВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение2_ФИОВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение3_ФИОВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение3_ФИОВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE) AS t WHERE n <> '')
  AND (SELECT COUNT(*) FROM (SELECT CAST({ЛН_ФИОВрача} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение1_ФИОВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение1_ФИОВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение2_ФИОВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение2_ФИОВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение3_ФИОВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение3_ФИОВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE) AS t WHERE n <> '') = 1

-- [8] Чтение списка должностей
SELECT post_name FROM quendral_posts ORDER BY post_name

-- [9] Внесение новой должности врача
INSERT INTO quendral_posts (post_name)
SELECT n FROM (SELECT {Освобождение1_ДолжВрача1} AS n
      UNION SELECT {Освобождение1_ДолжВрача2} AS n
      UNION SELECT {Освобождение2_ДолжВрача1} AS n
      UNION SELECT {Освобождение2_ДолжВрача2} AS n
      UNION SELECT {Освобождение3_ДолжВрача1} AS n
      UNION SELECT {Освобождение3_ДолжВрача2} AS n) AS t
WHERE n <> '' AND n NOT IN (SELECT post_name FROM quendral_posts)

-- [10] Удаление должности врача
DELETE FROM quendral_posts
WHERE post_name IN (SELECT n FROM (SELECT {Освобождение1_ДолжВрача1} AS n
      UNION SELECT {Освобождение1_ДолжВрача2} AS n
      UNION SELECT {Освобождение2_ДолжВрача1} AS n
      UNION SELECT {Освобождение2_ДолжВрача2} AS n
      UNION SELECT {Освобождение3_ДолжВрача1} AS n
      UNION SELECT {Освобождение3_ДолжВрача2} AS n) AS t WHERE n <> '')
  AND (SELECT COUNT(*) FROM (SELECT {Освобождение1_ДолжВрача1} AS n
      UNION SELECT {Освобождение1_ДолжВрача2} AS n
      UNION SELECT {Освобождение2_ДолжВрача1} AS n
      UNION SELECT {Освобождение2_ДолжВрача2} AS n
      UNION SELECT {Освобождение3_ДолжВрача1} AS n
      UNION SELECT {Освобождение3_ДолжВрача2} AS n) AS t WHERE n <> '') = 1

-- [9 firebird] Внесение новой должности врача
INSERT INTO quendral_posts (post_name)
SELECT n FROM (SELECT CAST({Освобождение1_ДолжВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение1_ДолжВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение2_ДолжВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение2_ДолжВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение3_ДолжВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение3_ДолжВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE) AS t
WHERE n <> '' AND n NOT IN (SELECT post_name FROM quendral_posts)

-- [10 firebird] Удаление должности врача
DELETE FROM quendral_posts
WHERE post_name IN (SELECT n FROM (SELECT CAST({Освобождение1_ДолжВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение1_ДолжВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение2_ДолжВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение2_ДолжВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение3_ДолжВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение3_ДолжВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE) AS t WHERE n <> '')
  AND (SELECT COUNT(*) FROM (SELECT CAST({Освобождение1_ДолжВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение1_ДолжВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение2_ДолжВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение2_ДолжВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение3_ДолжВрача1} AS VARCHAR(255)) AS n FROM RDB$DATABASE
      UNION SELECT CAST({Освобождение3_ДолжВрача2} AS VARCHAR(255)) AS n FROM RDB$DATABASE) AS t WHERE n <> '') = 1

-- [11] Чтение списка предприятий
SELECT employer_name FROM quendral_employers ORDER BY employer_name

-- [12] Внесение нового предприятия
INSERT INTO quendral_employers (employer_name)
SELECT n FROM (SELECT {МестоРаботы_Название} AS n) AS t
WHERE n <> '' AND n NOT IN (SELECT employer_name FROM quendral_employers)

-- [13] Удаление предприятия
DELETE FROM quendral_employers WHERE employer_name = {МестоРаботы_Название}

-- [12 firebird] Внесение нового предприятия
INSERT INTO quendral_employers (employer_name)
SELECT n FROM (SELECT CAST({МестоРаботы_Название} AS VARCHAR(255)) AS n FROM RDB$DATABASE) AS t
WHERE n <> '' AND n NOT IN (SELECT employer_name FROM quendral_employers)

-- [13 firebird] Удаление предприятия
DELETE FROM quendral_employers WHERE employer_name = {МестоРаботы_Название}

-- [соответствия]
-- Заголовки столбцов списков врачей, должностей и предприятий (значения этих параметров
-- в запросах задают их строки выше, эти на них не влияют).
{ЛН_ЭтотНомер} | list_number | Номер ЛН |  | NULL | 
{ЛН_ЭтотНомер} | list_number | Номер ЛН | 0 | 0 | '
{ЛН_ДатаВыдачи} | giving_date | Дата выдачи | ДД.ММ.ГГГГ |  | '
{ЛН_ДатаВыдачи} | giving_date | Дата выдачи |  | NULL | 
{Пациент_Фамилия} | patient_surname | Фамилия |  |  | '
{Пациент_Имя} | patient_name | Имя |  |  | '
{Пациент_Отчество} | patient_patronymic | Отчество |  |  | '
{Пациент_ДатаРождения} | patient_birth_date | Дата рождения | ДД.ММ.ГГГГ |  | '
{Пациент_ДатаРождения} | patient_birth_date | Дата рождения |  | NULL | 
{Пациент_Пол} | patient_sex | Пол |  |  | '
{История_Номер} | history_number | История болезни |  |  | '
{ЛН_Вид} | list_type | Вид ЛН |  |  | '
{ЛН_НомерПредыдущего} | previous_list_number | Номер предыдущего ЛН |  |  | '
{ЛН_ФИОВрача} | issuing_doctor | Врач, выдавший ЛН |  |  | '
{Нетруд_Причина} | disability_cause | Причина нетрудоспособности |  |  | '
{Нетруд_ДопКод} | disability_additional_code | Доп. код |  |  | '
{Нетруд_КодИзм} | disability_changed_code | Код изменения |  |  | '
{МестоРаботы_Вид} | workplace_kind | Вид места работы |  |  | '
{МестоРаботы_Название} | workplace_name | Место работы |  |  | '
{ЛН_НомерПоОсновномуМесту} | main_list_number | Номер ЛН по основному месту |  |  | '
{СлужбаЗанятости_Учет} | employment_service | Учет в службе занятости |  |  | '
{Дата1} | date1 | Дата 1 | ДД.ММ.ГГГГ |  | '
{Дата1} | date1 | Дата 1 |  | NULL | 
{Дата2} | date2 | Дата 2 | ДД.ММ.ГГГГ |  | '
{Дата2} | date2 | Дата 2 |  | NULL | 
{Путевка_Номер} | voucher_number | Номер путевки |  |  | '
{Путевка_ОГРНСанатория} | sanatorium_ogrn | ОГРН санатория |  |  | '
{ПоУходу1_Лет} | care1_years | Уход 1: лет |  | NULL | 
{ПоУходу1_Лет} | care1_years | Уход 1: лет | 0 | 0 | '
{ПоУходу1_Мес} | care1_months | Уход 1: мес. |  | NULL | 
{ПоУходу1_Мес} | care1_months | Уход 1: мес. | 0 | 0 | '
{ПоУходу1_РодствСвязь} | care1_relationship | Уход 1: родственная связь |  |  | '
{ПоУходу1_ФИО} | care1_name | Уход 1: ФИО |  |  | '
{ПоУходу2_Лет} | care2_years | Уход 2: лет |  | NULL | 
{ПоУходу2_Лет} | care2_years | Уход 2: лет | 0 | 0 | '
{ПоУходу2_Мес} | care2_months | Уход 2: мес. |  | NULL | 
{ПоУходу2_Мес} | care2_months | Уход 2: мес. | 0 | 0 | '
{ПоУходу2_РодствСвязь} | care2_relationship | Уход 2: родственная связь |  |  | '
{ПоУходу2_ФИО} | care2_name | Уход 2: ФИО |  |  | '
{Освобождение1_НачДата} | release1_start | Освобождение 1: с | ДД.ММ.ГГГГ |  | '
{Освобождение1_НачДата} | release1_start | Освобождение 1: с |  | NULL | 
{Освобождение1_КонДата} | release1_end | Освобождение 1: по | ДД.ММ.ГГГГ |  | '
{Освобождение1_КонДата} | release1_end | Освобождение 1: по |  | NULL | 
{Освобождение1_ДолжВрача1} | release1_post1 | Освобождение 1: должность врача |  |  | '
{Освобождение1_ФИОВрача1} | release1_doctor1 | Освобождение 1: врач |  |  | '
{Освобождение1_ДолжВрача2} | release1_post2 | Освобождение 1: должность врача 2 |  |  | '
{Освобождение1_ФИОВрача2} | release1_doctor2 | Освобождение 1: врач 2 |  |  | '
{Освобождение2_НачДата} | release2_start | Освобождение 2: с | ДД.ММ.ГГГГ |  | '
{Освобождение2_НачДата} | release2_start | Освобождение 2: с |  | NULL | 
{Освобождение2_КонДата} | release2_end | Освобождение 2: по | ДД.ММ.ГГГГ |  | '
{Освобождение2_КонДата} | release2_end | Освобождение 2: по |  | NULL | 
{Освобождение2_ДолжВрача1} | release2_post1 | Освобождение 2: должность врача |  |  | '
{Освобождение2_ФИОВрача1} | release2_doctor1 | Освобождение 2: врач |  |  | '
{Освобождение2_ДолжВрача2} | release2_post2 | Освобождение 2: должность врача 2 |  |  | '
{Освобождение2_ФИОВрача2} | release2_doctor2 | Освобождение 2: врач 2 |  |  | '
{Освобождение3_НачДата} | release3_start | Освобождение 3: с | ДД.ММ.ГГГГ |  | '
{Освобождение3_НачДата} | release3_start | Освобождение 3: с |  | NULL | 
{Освобождение3_КонДата} | release3_end | Освобождение 3: по | ДД.ММ.ГГГГ |  | '
{Освобождение3_КонДата} | release3_end | Освобождение 3: по |  | NULL | 
{Освобождение3_ДолжВрача1} | release3_post1 | Освобождение 3: должность врача |  |  | '
{Освобождение3_ФИОВрача1} | release3_doctor1 | Освобождение 3: врач |  |  | '
{Освобождение3_ДолжВрача2} | release3_post2 | Освобождение 3: должность врача 2 |  |  | '
{Освобождение3_ФИОВрача2} | release3_doctor2 | Освобождение 3: врач 2 |  |  | '
{Приступить_Дата} | work_start_date | Приступить к работе | ДД.ММ.ГГГГ |  | '
{Приступить_Дата} | work_start_date | Приступить к работе |  | NULL | 
{Иное_Код} | other_code | Иное |  |  | '
{Иное_Дата} | other_date | Иное: дата | ДД.ММ.ГГГГ |  | '
{Иное_Дата} | other_date | Иное: дата |  | NULL | 
{ЛН_ВыданоПродолжениеНомер} | continuation_list_number | Выдан ЛН (продолжение) |  |  | '
{Беременность_Учет} | early_pregnancy | Учет в ранние сроки беременности |  |  | '
{НарушениеРежима_Код} | regimen_violation_code | Нарушение режима |  |  | '
{НарушениеРежима_Дата} | regimen_violation_date | Нарушение режима: дата | ДД.ММ.ГГГГ |  | '
{НарушениеРежима_Дата} | regimen_violation_date | Нарушение режима: дата |  | NULL | 
{Стационар_НачДата} | hospital_start | Стационар: с | ДД.ММ.ГГГГ |  | '
{Стационар_НачДата} | hospital_start | Стационар: с |  | NULL | 
{Стационар_КонДата} | hospital_end | Стационар: по | ДД.ММ.ГГГГ |  | '
{Стационар_КонДата} | hospital_end | Стационар: по |  | NULL | 
{МСЭ_ДатаНаправления} | mse_direction_date | МСЭ: направлен | ДД.ММ.ГГГГ |  | '
{МСЭ_ДатаНаправления} | mse_direction_date | МСЭ: направлен |  | NULL | 
{МСЭ_ДатаРегистрации} | mse_registration_date | МСЭ: документы зарегистрированы | ДД.ММ.ГГГГ |  | '
{МСЭ_ДатаРегистрации} | mse_registration_date | МСЭ: документы зарегистрированы |  | NULL | 
{МСЭ_ДатаОбследования} | mse_examination_date | МСЭ: освидетельствован | ДД.ММ.ГГГГ |  | '
{МСЭ_ДатаОбследования} | mse_examination_date | МСЭ: освидетельствован |  | NULL | 
{МСЭ_Инвалидность} | mse_disability_group | МСЭ: инвалидность |  |  | '
{ЛН_ФИОВрача} | doctor_name | ФИО врача |  |  | '
{Освобождение1_ДолжВрача1} | post_name | Должность врача |  |  | '
{МестоРаботы_Название} | employer_name | Предприятие |  |  | '
